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
    // The instance's world matrix, row by row (a row vector times it), and its colour.
    float4 world0 : WORLD0;
    float4 world1 : WORLD1;
    float4 world2 : WORLD2;
    float4 world3 : WORLD3;
    float4 color : COLOR;
};

struct PixelInput
{
    float4 clipPosition : SV_POSITION;
    float3 normal : NORMAL;
    float2 texCoord : TEXCOORD;
    float4 color : COLOR;
};

PixelInput VS(VertexInput input)
{
    PixelInput output;
    float4 worldPosition = input.world0 * input.position.x + input.world1 * input.position.y +
                           input.world2 * input.position.z + input.world3;
    output.clipPosition = mul(worldPosition, viewProjection);
    output.normal = input.world0.xyz * input.normal.x + input.world1.xyz * input.normal.y +
                    input.world2.xyz * input.normal.z;
    output.texCoord = input.texCoord;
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
