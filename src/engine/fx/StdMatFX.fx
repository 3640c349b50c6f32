// The player's standard material: a textured surface lit per pixel by up to four point
// lights, with a specular variant and a blended one. The engine binds the matrices, the
// light positions and colours and the eye position by semantic; the rest is the editor's.

float4x4 WVP : WorldViewProjection;
float4x4 W : World;
float4x4 WIT : WorldInverseTranspose;
float4x4 VI : ViewInverse;

texture colorTexture < string UIName = "Diffuse Texture"; string ResourceName = "default_color.dds"; >;
texture specTexture < string UIName = "Specular Texture"; string ResourceName = "default_color.dds"; >;
texture alphaTexture < string UIName = "Alpha Texture"; string ResourceName = "default_color.dds"; >;

float shininess < string UIWidget = "slider"; float UIMin = 1.0; float UIMax = 128.0; > = 24.0;
float alpha < string UIWidget = "slider"; float UIMin = 0.0; float UIMax = 1.0; > = 1.0;

#define MAX_LIGHTS 4
float4 lightPos[MAX_LIGHTS] : Position;
float4 lightColorDiffuse[MAX_LIGHTS] : LightColor;
float4 lightColorSpec = {1.0, 1.0, 1.0, 1.0};
float4 ambientEmissiveCombined = {0.1, 0.1, 0.1, 0.0};
float4 matDiffuse = {1.0, 1.0, 1.0, 1.0};
float4 matSpecular = {1.0, 1.0, 1.0, 1.0};
int numLights = 1;
float4 eyepos : World_Camera_Position;

sampler colorTextureSampler = sampler_state
{
    Texture = <colorTexture>;
    MinFilter = Linear;
    MagFilter = Linear;
    MipFilter = Linear;
    AddressU = Wrap;
    AddressV = Wrap;
};

sampler specTextureSampler = sampler_state
{
    Texture = <specTexture>;
    MinFilter = Linear;
    MagFilter = Linear;
    MipFilter = Linear;
    AddressU = Wrap;
    AddressV = Wrap;
};

sampler alphaMapSampler = sampler_state
{
    Texture = <alphaTexture>;
    MinFilter = Linear;
    MagFilter = Linear;
    MipFilter = Linear;
    AddressU = Wrap;
    AddressV = Wrap;
};

struct VertexInput
{
    float3 position : POSITION;
    float3 normal : NORMAL;
    float2 uv : TEXCOORD0;
};

struct VertexOutput
{
    float4 position : POSITION;
    float2 uv : TEXCOORD0;
    float3 world : TEXCOORD1;
    float3 normal : TEXCOORD2;
};

VertexOutput TransformVS(VertexInput input)
{
    VertexOutput output;
    float4 position = float4(input.position, 1.0);
    output.position = mul(position, WVP);
    output.world = mul(position, W).xyz;
    output.normal = mul(input.normal, (float3x3)WIT);
    output.uv = input.uv;
    return output;
}

// Diffuse and specular light arriving at a point, summed over the lights in use.
void Illuminate(float3 world, float3 normal, out float3 diffuse, out float3 specular)
{
    float3 n = normalize(normal);
    float3 toEye = normalize(eyepos.xyz - world);
    diffuse = 0;
    specular = 0;
    for (int i = 0; i < MAX_LIGHTS; i++) {
        float used = i < numLights ? 1.0 : 0.0;
        float3 toLight = normalize(lightPos[i].xyz - world);
        float3 halfway = normalize(toLight + toEye);
        float facing = saturate(dot(n, toLight));
        diffuse += used * facing * lightColorDiffuse[i].rgb;
        specular += used * (facing > 0 ? pow(saturate(dot(n, halfway)), shininess) : 0) * lightColorSpec.rgb;
    }
}

float4 DiffusePS(VertexOutput input) : COLOR
{
    float3 diffuse, specular;
    Illuminate(input.world, input.normal, diffuse, specular);
    float4 texel = tex2D(colorTextureSampler, input.uv);
    return float4((ambientEmissiveCombined.rgb + diffuse * matDiffuse.rgb) * texel.rgb, matDiffuse.a * texel.a);
}

float4 DiffuseSpecularPS(VertexOutput input) : COLOR
{
    float3 diffuse, specular;
    Illuminate(input.world, input.normal, diffuse, specular);
    float4 texel = tex2D(colorTextureSampler, input.uv);
    float3 gloss = tex2D(specTextureSampler, input.uv).rgb * matSpecular.rgb;
    float3 color = (ambientEmissiveCombined.rgb + diffuse * matDiffuse.rgb) * texel.rgb + specular * gloss;
    return float4(color, matDiffuse.a * texel.a);
}

float4 AlphaPS(VertexOutput input) : COLOR
{
    float4 color = DiffuseSpecularPS(input);
    color.a *= alpha * tex2D(alphaMapSampler, input.uv).r;
    return color;
}

technique Diffuse
{
    pass P0
    {
        VertexShader = compile vs_2_0 TransformVS();
        PixelShader = compile ps_2_0 DiffusePS();
        ZEnable = true;
        ZWriteEnable = true;
        AlphaBlendEnable = false;
    }
}

technique DiffuseSpecular
{
    pass P0
    {
        VertexShader = compile vs_2_0 TransformVS();
        PixelShader = compile ps_2_0 DiffuseSpecularPS();
        ZEnable = true;
        ZWriteEnable = true;
        AlphaBlendEnable = false;
    }
}

technique Alpha
{
    pass P0
    {
        VertexShader = compile vs_2_0 TransformVS();
        PixelShader = compile ps_2_0 AlphaPS();
        ZEnable = true;
        ZWriteEnable = false;
        AlphaBlendEnable = true;
        BlendOp = Add;
        SrcBlend = SrcAlpha;
        DestBlend = InvSrcAlpha;
    }
}
