/*
 * Declares the structured-light cases that SurfaceBench.cpp registers, two stages and their
 * baselines.
 */
#pragma once

#include "HxBench.h"

void BM_HeightMap1024(benchmark::State& state);
void BM_FourColumnFftPairs1024(benchmark::State& state);
void BM_RoundSurface512(benchmark::State& state);
void BM_OneConvolution512(benchmark::State& state);
