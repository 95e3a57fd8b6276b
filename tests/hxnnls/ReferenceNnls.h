#pragma once
// The loop-by-loop Lawson–Hanson NNLS (same arguments as `nnls`), the oracle of the tests and
// the benchmarks' same-run baseline.

int referenceNnls(double* a, int mda, int m, int n, double* b, double* x, double* rnorm, double* w, double* zz,
                  int* index, int* mode);
