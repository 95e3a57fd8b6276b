#!/usr/bin/python3
"""Anchor of the dense NNLS benchmark: SciPy's Lawson-Hanson on the fixtures bench_nnls wrote.

Run with the system interpreter (Debian's python3-scipy, which scripts/setup installs).
For each nnls-<m>x<n>.bin in the folder given (default: the working folder) it times
scipy.optimize.nnls and one dgemm forming AᵀA of the same A (scipy.linalg.blas.dgemm), prints
R_ref = t(nnls) / t(dgemm), and, when bench_nnls left its solutions beside the fixture, the
largest difference to them relative to the largest value of SciPy's x. Run it in the same job as
bench_nnls, so both see the same machine load and thread count.
"""
import glob
import os
import sys
import time

import numpy as np
from scipy.linalg import blas
from scipy.optimize import nnls


def load(path):
    with open(path, "rb") as f:
        m, n = np.frombuffer(f.read(8), dtype=np.int32)
        a = np.frombuffer(f.read(8 * m * n), dtype=np.float64).reshape((n, m)).T.copy(order="F")
        b = np.frombuffer(f.read(8 * m), dtype=np.float64).copy()
    return a, b


def main():
    folder = sys.argv[1] if len(sys.argv) > 1 else "."
    for path in sorted(glob.glob(os.path.join(folder, "nnls-*x*.bin")),
                       key=lambda p: os.path.getsize(p)):
        a, b = load(path)
        m, n = a.shape
        t0 = time.perf_counter()
        blas.dgemm(1.0, a, a, trans_a=True)
        t_gram = time.perf_counter() - t0
        t0 = time.perf_counter()
        x, rnorm = nnls(a, b, maxiter=3 * n)
        t_nnls = time.perf_counter() - t0
        line = "%dx%d: scipy nnls %.3f s, dgemm %.3f s, R_ref %.2f, rnorm %.6g" % (
            m, n, t_nnls, t_gram, t_nnls / t_gram, rnorm)
        for tag in ("dense", "sparse"):
            sol = path + "." + tag + ".x"
            if os.path.exists(sol):
                ours = np.fromfile(sol, dtype=np.float64)
                if ours.size == n:
                    rel = np.max(np.abs(ours - x)) / max(np.max(np.abs(x)), 1e-300)
                    line += ", max|x_%s - x_ref|/max|x_ref| %.2e" % (tag, rel)
        print(line, flush=True)


if __name__ == "__main__":
    main()
