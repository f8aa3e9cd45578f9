// The engine's one shader pair: vertices keep the colour they carry, placed on screen by the
// drawn object's world-view-projection matrix.

cbuffer ObjectConstants : register(b0)
{
    // Uploaded transposed, so the default column-major layout with the position as a row
    // vector gives clip space.
    float4x4 worldViewProjection;
};

struct VertexInput
{
    float3 position : POSITION;
    float4 color : COLOR;
};

struct PixelInput
{
    float4 clipPosition : SV_POSITION;
    float4 color : COLOR;
};

PixelInput VS(VertexInput input)
{
    PixelInput output;
    output.clipPosition = mul(float4(input.position, 1.0f), worldViewProjection);
    output.color = input.color;
    return output;
}

float4 PS(PixelInput input) : SV_Target
{
    return input.color;
}
