// saved on Windows
#include "a.fxh"
#ifndef GUARD
#define GUARD
sampler s : register(s1) { MinFilter = Linear; };
#endif
