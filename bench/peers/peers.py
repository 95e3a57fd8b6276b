#!/usr/bin/python3
"""The peers of bench_peers: SciPy, scikit-image, scikit-learn and VTK on the inputs it wrote.

Run with the system interpreter (Debian's python3-scipy, python3-skimage, python3-sklearn and
python3-vtk9, which `scripts/setup --bench` installs) on the folder bench_peers was given with
--hx_peer_dir, right after it, so that both sides see the same machine load. For every step it
times the peer on the same input, checks that the answers agree (the same vertex set, the same
triangle count and an error within the peer's, the same mask, the same pixels, a misfit no worse)
and prints our time, the peer's, the ratio peer / ours, the target and the load.
"""
import os
import sys
import time

import numpy as np

# The folder bench_peers wrote, then optionally the steps to run (marching_cubes, decimation,
# smoothing, unmixing, image_kernels).
folder = sys.argv[1] if len(sys.argv) > 1 else "."


def path(name):
    return os.path.join(folder, name)


def read_ours():
    times, values = {}, {}
    with open(path("ours.tsv")) as f:
        for line in f:
            key, value = line.rstrip("\n").split("\t")
            if key.startswith("ms "):
                times[key[3:]] = float(value) / 1e3
            else:
                values[key] = float(value)
    return times, values


def timed(fn, repeats=3, budget=20.0, cpu=None):
    """The median wall time of fn over up to `repeats` runs (fewer when a run is long); with a
    list `cpu`, the median processor time of the process is appended to it."""
    runs, cpus, result = [], [], None
    start = time.perf_counter()
    for _ in range(repeats):
        t0, c0 = time.perf_counter(), time.process_time()
        result = fn()
        runs.append(time.perf_counter() - t0)
        cpus.append(time.process_time() - c0)
        if time.perf_counter() - start > budget:
            break
    if cpu is not None:
        cpu.append(float(np.median(cpus)))
    return float(np.median(runs)), result


ROWS = []


def row(step, ours, peer_name, peer, target, check):
    ratio = peer / ours if ours > 0 else float("nan")
    met = ("met" if ratio >= target else "NOT met") if target > 0 else "no target"
    load = os.getloadavg()[0]
    ROWS.append((step, ours, peer_name, peer, ratio, target, met, load, check))
    goal = "target >= %gx: %s" % (target, met) if target > 0 else met
    print("%-38s ours %9.2f ms  %-26s %9.2f ms  %6.2fx (%s)  load %.1f  %s" % (
        step, ours * 1e3, peer_name, peer * 1e3, ratio, goal, load, check), flush=True)


def marching_cubes(times, values):
    from scipy.spatial import cKDTree
    from skimage import measure
    for n in (256, 512):
        tag = "mc-%d" % n
        if not os.path.exists(path(tag + ".npy")) or "MarchingCubes%d" % n not in times:
            continue
        vol = np.load(path(tag + ".npy"))
        iso = values.get(tag + ".iso", 120.0)
        # Ours counts samples at the level as inside, scikit-image those above it.
        level = iso - 1e-6
        t, (verts, faces, _, _) = timed(lambda: measure.marching_cubes(vol, level=level), 3 if n == 256 else 2)
        ours = np.load(path(tag + ".verts.npy"))
        ours_faces = np.load(path(tag + ".faces.npy"))
        theirs = verts[:, ::-1].astype(np.float64)  # (z, y, x) to (x, y, z)
        d_ours, _ = cKDTree(theirs).query(ours, k=1)
        d_theirs, _ = cKDTree(ours).query(theirs, k=1)
        same = len(ours) == len(theirs) and max(d_ours.max(), d_theirs.max()) < 1e-4
        check = "vertices %d / %d, farthest %.1e, triangles %d / %d: %s" % (
            len(ours), len(theirs), max(d_ours.max(), d_theirs.max()), len(ours_faces), len(faces),
            "same vertex set" if same else "DIFFERENT vertex set")
        for threads, key in (("1 thread", "MarchingCubes%d/1 thread" % n), ("default threads", "MarchingCubes%d" % n)):
            if key in times:
                row("marching cubes %d^3, %s" % (n, threads), times[key], "skimage marching_cubes", t,
                    3.0 if threads == "default threads" else 0.0, check)


def polydata(verts, faces):
    import vtk
    from vtk.util import numpy_support
    points = vtk.vtkPoints()
    points.SetData(numpy_support.numpy_to_vtk(np.ascontiguousarray(verts), deep=True))
    cells = vtk.vtkCellArray()
    offsets = np.arange(0, 3 * len(faces) + 1, 3, dtype=np.int64)
    cells.SetData(numpy_support.numpy_to_vtkIdTypeArray(offsets, deep=True),
                  numpy_support.numpy_to_vtkIdTypeArray(faces.astype(np.int64).ravel(), deep=True))
    pd = vtk.vtkPolyData()
    pd.SetPoints(points)
    pd.SetPolys(cells)
    return pd


def distance_to(source, surface):
    """Mean and largest distance of the source's points to the surface."""
    import vtk
    from vtk.util import numpy_support
    f = vtk.vtkDistancePolyDataFilter()
    f.SetInputData(0, source)
    f.SetInputData(1, surface)
    f.SignedDistanceOff()
    f.ComputeSecondDistanceOff()
    f.Update()
    d = numpy_support.vtk_to_numpy(f.GetOutput().GetPointData().GetArray("Distance"))
    return float(np.mean(np.abs(d))), float(np.max(np.abs(d)))


def decimation(times, values):
    import vtk
    if "Decimate100k" not in times:
        return
    verts, faces = np.load(path("surface.verts.npy")), np.load(path("surface.faces.npy"))
    source = polydata(verts, faces)
    ours = polydata(np.load(path("decimated.verts.npy")), np.load(path("decimated.faces.npy")))
    ours_err = distance_to(source, ours)
    n_ours = ours.GetNumberOfPolys()
    for name, make in (("VTK QuadricDecimation", vtk.vtkQuadricDecimation),
                       ("VTK DecimatePro", vtk.vtkDecimatePro)):
        def run():
            f = make()
            f.SetInputData(source)
            f.SetTargetReduction(0.5)
            f.Update()
            return f.GetOutput()
        cpu = []
        t, out = timed(run, 3, cpu=cpu)
        err = distance_to(source, out)
        # Both sides by the same measure: the distance of every point of the input to the
        # decimated surface (not to its points).
        same_count = abs(out.GetNumberOfPolys() - n_ours) <= max(2, n_ours // 1000)
        verdicts = ["same count" if same_count else "count NOT the same",
                    "mean within" if ours_err[0] <= err[0] else "mean NOT within",
                    "max within" if ours_err[1] <= err[1] else "max NOT within"]
        check = "triangles %d / %d, distance mean %.4f / %.4f, max %.4f / %.4f: %s" % (
            n_ours, out.GetNumberOfPolys(), ours_err[0], err[0], ours_err[1], err[1], ", ".join(verdicts))
        # VTK's filters run on one thread: the algorithms are compared on one thread, and the
        # target holds for the program's default threads too.
        # On a machine with more runnable threads than processors either side may wait for a
        # processor; on one thread the processor times compare the work itself.
        for threads, key in (("1 thread", "Decimate100k/1 thread"), ("default threads", "Decimate100k")):
            if key in times:
                note = check
                ours_cpu = values.get("cpu " + key, 0.0) / 1e3
                if threads == "1 thread" and ours_cpu > 0:
                    note += "; processor time %.2f / %.2f ms, %.2fx" % (ours_cpu * 1e3, cpu[0] * 1e3, cpu[0] / ours_cpu)
                row("decimation 100k to 50%%, %s" % threads, times[key], name, t, 2.0, note)


def smoothing(times, values):
    import vtk
    from vtk.util import numpy_support
    if "Smooth100k" not in times:
        return
    verts, faces = np.load(path("surface.verts.npy")), np.load(path("surface.faces.npy"))
    source = polydata(verts.astype(np.float32), faces)
    iterations = int(values.get("smooth.iterations", 25))
    factor = values.get("smooth.factor", 0.3)

    def run():
        f = vtk.vtkSmoothPolyDataFilter()
        f.SetInputData(source)
        f.SetNumberOfIterations(iterations)
        f.SetRelaxationFactor(factor)
        f.SetConvergence(0.0)
        f.FeatureEdgeSmoothingOff()
        f.BoundarySmoothingOn()
        f.Update()
        return f.GetOutput()
    t, out = timed(run, 3)
    theirs = numpy_support.vtk_to_numpy(out.GetPoints().GetData()).astype(np.float64)
    ours = np.load(path("smoothed.verts.npy"))
    diag = float(np.linalg.norm(verts.max(0) - verts.min(0)))
    moved = float(np.max(np.linalg.norm(theirs - verts, axis=1)))
    diff = float(np.max(np.linalg.norm(theirs - ours, axis=1)))
    check = "largest difference %.2e of the box diagonal (the points moved up to %.2e): %s" % (
        diff / diag, moved / diag, "same surface" if diff <= 0.02 * moved else "DIFFERENT surface")
    row("Laplacian smoothing 100k", times["Smooth100k"], "VTK SmoothPolyDataFilter", t, 2.0, check)


def unmixing(times, values):
    from sklearn.decomposition import NMF
    if not os.path.exists(path("cube.npy")):
        return
    D = np.load(path("cube.npy"))
    S = np.load(path("spectra.npy"))
    norm = np.linalg.norm(D)
    if "McrEngineDefaults512" in times:
        def run():
            model = NMF(n_components=3, init="nndsvd", max_iter=200)
            W = model.fit_transform(D)
            return np.linalg.norm(D - W @ model.components_) / norm, model.n_iter_
        t, (err, iters) = timed(run, 1)
        ours = values.get("mcr.misfit", float("nan"))
        check = "misfit %.5f (%d iterations) / %.5f (%d iterations): %s" % (
            ours, values.get("mcr.iterations", 0), err, iters,
            "equal or lower" if ours <= err * (1 + 1e-3) else "HIGHER")
        row("MCR 3 x 20 x 512^2", times["McrEngineDefaults512"], "sklearn NMF nndsvd", t, 2.0, check)
    if "Direct512" in times and os.path.exists(path("direct.npy")):
        t, X = timed(lambda: np.linalg.lstsq(S.T, D.T, rcond=None)[0], 5)
        ours = np.load(path("direct.npy"))
        if ours.shape != X.shape:
            ours = ours.T
        positive = np.all(X >= 0, axis=0)
        rel = np.max(np.abs(ours[:, positive] - X[:, positive])) / np.max(np.abs(X[:, positive]))
        check = "largest difference %.1e where least squares is non-negative (%d%% of the pixels)" % (
            rel, round(100 * positive.mean()))
        row("direct unmixing 20 x 512^2", times["Direct512"], "NumPy lstsq", t, 0.0, check)


def image_kernels(times, values):
    from scipy import ndimage
    level = values.get("threshold.level", 2000.5)
    angle = values.get("rotate.angle", 30.0)
    for tag in ("float", "u16"):
        if not os.path.exists(path("picture-%s.npy" % tag)):
            continue
        a = np.load(path("picture-%s.npy" % tag))
        key = "Threshold2048/" + tag
        if key in times:
            t, mask = timed(lambda: a > level, 50, 5.0)
            ours = np.load(path("threshold-%s.npy" % tag))
            same = np.array_equal(ours.astype(bool), mask)
            check = "mask " + ("identical" if same else "DIFFERENT (%d pixels)" % int(np.sum(ours.astype(bool) != mask)))
            row("threshold 2048^2 %s, 1 thread" % tag, times[key + "/1 thread"], "NumPy a > level", t, 0.0, check)
            row("threshold 2048^2 %s" % tag, times[key], "NumPy a > level", t, 1.5, check)
        key = "Rotate2048/" + tag
        if key in times:
            t, out = timed(lambda: ndimage.rotate(a, angle, reshape=False, order=1, mode="grid-constant", cval=0,
                                                  prefilter=False), 5, 10.0)
            ours = np.load(path("rotate-%s.npy" % tag)).astype(np.float64)
            diff = np.abs(ours - out.astype(np.float64))
            tol = 1.0 if tag == "u16" else 1e-3 * float(np.max(np.abs(out)))
            share = float(np.mean(diff > tol))
            check = "largest difference %.3g, %.3f%% of the pixels beyond %.3g: %s" % (
                diff.max(), 100 * share, tol, "same picture" if share < 1e-3 else "DIFFERENT picture")
            row("rotation 2048^2 %s, 1 thread" % tag, times[key + "/1 thread"], "SciPy ndimage.rotate", t, 0.0, check)
            row("rotation 2048^2 %s" % tag, times[key], "SciPy ndimage.rotate", t, 10.0, check)


def main():
    times, values = read_ours()
    try:
        import threadpoolctl
        blas = [(i.get("internal_api"), i.get("architecture"), i.get("num_threads"))
                for i in threadpoolctl.threadpool_info()]
    except ImportError:
        blas = []
    print("peers on %s: %d processors, BLAS %s, load %.1f" % (folder, os.cpu_count(), blas, os.getloadavg()[0]))
    only = sys.argv[2:]
    for step in (marching_cubes, decimation, smoothing, unmixing, image_kernels):
        if not only or step.__name__ in only:
            step(times, values)
    missed = [r[0] for r in ROWS if r[6] == "NOT met"]
    print("targets not met: " + (", ".join(missed) if missed else "none"))


if __name__ == "__main__":
    main()
