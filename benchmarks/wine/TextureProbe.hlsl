// TextureProbe's shader: the quad's texture coordinates carried through, the texture sampled.
Texture2D gChecker : register(t0);
SamplerState gPoint : register(s0);

struct VertexIn
{
    float2 PosNdc : POSITION;
    float2 Uv : TEXCOORD;
};

struct VertexOut
{
    float4 PosH : SV_POSITION;
    float2 Uv : TEXCOORD;
};

VertexOut VS(VertexIn vin)
{
    VertexOut vout;
    vout.PosH = float4(vin.PosNdc, 0.0f, 1.0f);
    vout.Uv = vin.Uv;
    return vout;
}

float4 PS(VertexOut pin) : SV_Target
{
    return gChecker.Sample(gPoint, pin.Uv);
}
