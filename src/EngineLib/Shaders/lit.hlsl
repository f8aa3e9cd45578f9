// The mesh renderer's shader: objects drawn instanced (each with its world matrix and colour),
// lit by one directional light and an ambient term (Lambert). Compiled twice: as it is, and with
// TEXTURED defined for materials with a base-colour texture.

cbuffer FrameConstants : register(b0)
{
    // Uploaded transposed, so the default column-major layout with the position as a row
    // vector gives clip space.
    float4x4 viewProjection;
    float4 lightDirection; // unit, where the light travels
    float4 lightColor;
    float4 ambient;
};

#ifdef TEXTURED
Texture2D baseColorTexture : register(t0);
SamplerState linearSampler : register(s0);
#endif

struct VertexInput
{
    float3 position : POSITION;
    float3 normal : NORMAL;
    float2 texCoord : TEXCOORD;
    // The instance's world matrix as three rows of a 3 x 4 matrix (world = row . (position, 1)),
    // and its colour.
    float4 world0 : WORLD0;
    float4 world1 : WORLD1;
    float4 world2 : WORLD2;
    float4 color : COLOR;
};

// Untextured, no texture coordinates and a colour not interpolated (one per instance): less for
// a software rasterizer to set up per triangle.
struct PixelInput
{
    float4 clipPosition : SV_POSITION;
    float3 normal : NORMAL;
#ifdef TEXTURED
    float2 texCoord : TEXCOORD;
#endif
    nointerpolation float4 color : COLOR;
};

PixelInput VS(VertexInput input)
{
    PixelInput output;
    float4 position = float4(input.position, 1.0f);
    float4 worldPosition = float4(dot(input.world0, position), dot(input.world1, position),
                                  dot(input.world2, position), 1.0f);
    output.clipPosition = mul(worldPosition, viewProjection);
    output.normal = float3(dot(input.world0.xyz, input.normal), dot(input.world1.xyz, input.normal),
                           dot(input.world2.xyz, input.normal));
#ifdef TEXTURED
    output.texCoord = input.texCoord;
#endif
    output.color = input.color;
    return output;
}

float4 PS(PixelInput input) : SV_Target
{
    float4 base = input.color;
#ifdef TEXTURED
    base = base * baseColorTexture.Sample(linearSampler, input.texCoord);
#endif
    float3 normal = normalize(input.normal);
    float diffuse = max(dot(normal, -lightDirection.xyz), 0.0f);
    return float4(base.rgb * (ambient.rgb + lightColor.rgb * diffuse), base.a);
}
