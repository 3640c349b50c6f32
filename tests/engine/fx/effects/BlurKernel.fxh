#ifndef BLUR_KERNEL_FXH
#define BLUR_KERNEL_FXH
// Seven taps of a binomial kernel, one texel apart.
static const float kWeights[7] = {0.015625, 0.09375, 0.234375, 0.3125, 0.234375, 0.09375, 0.015625};

float4 Blur(sampler source, float2 uv, float2 step)
{
    float4 sum = 0;
    for (int i = 0; i < 7; i++)
        sum += kWeights[i] * tex2D(source, uv + (i - 3) * step);
    return sum;
}
#endif
