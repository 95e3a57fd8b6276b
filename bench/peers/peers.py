#!/usr/bin/python3
"""The peers of bench_peers: SciPy, scikit-image, scikit-learn and VTK on the inputs it wrote.

Run with the system interpreter (Debian's python3-scipy, python3-skimage, python3-sklearn and
python3-vtk9, which `scripts/setup --bench` installs):

    peers.py BENCH_PEERS FOLDER [step...]

It starts BENCH_PEERS --hx_serve, which writes the inputs and our answers to FOLDER, and for every
step interleaves one call of ours with one call of the peer on the same input, a few pairs a row,
and takes the medians, so that both sides see the same machine load over the same span: each
timed call allocates its own output, and conversions of the input are made before it on both
sides, and each side waits a few milliseconds after its call (outside its time) so that the
threads of that call are asleep when the other side's starts. The one-thread rows run both sides on one processor (pinned) with one thread each (the
peer's BLAS through threadpoolctl); the default-thread rows give ours the program's threads and the
peer as many where it can use them (its BLAS), and name the peer's count. Every row checks that the
answers agree (the same vertex set, the same triangle count and an error within the peer's, the
same mask, the same pixels, a misfit no worse) and prints the load average beside it.

The steps: marching_cubes, decimation, smoothing, unmixing, image_kernels (all by default).
"""
import contextlib
import os
import subprocess
import sys
import time

import numpy as np

if len(sys.argv) < 3:
    sys.exit("usage: peers.py BENCH_PEERS FOLDER [step...]")
binary, folder = sys.argv[1], sys.argv[2]


def path(name):
    return os.path.join(folder, name)


class Ours:
    """The serving bench_peers process."""

    def __init__(self):
        self.proc = subprocess.Popen([binary, "--hx_serve", "--hx_peer_dir=" + folder], stdin=subprocess.PIPE,
                                     stdout=subprocess.PIPE, text=True, bufsize=1)
        if self.proc.stdout.readline().strip() != "ready":
            sys.exit("bench_peers did not start")
        self.threads = int(self.ask("threads"))

    def ask(self, line):
        self.proc.stdin.write(line + "\n")
        self.proc.stdin.flush()
        answer = self.proc.stdout.readline().strip()
        if answer.startswith("error") or not answer:
            sys.exit("bench_peers: %s (to %r)" % (answer or "no answer", line))
        return answer

    def answer(self, step):
        """Runs the step once on the default threads and writes its answer; returns its values."""
        values = {}
        line = self.ask("answer " + step)
        while line != "ok":
            key, value = line.split(" ")
            values[key] = float(value)
            line = self.proc.stdout.readline().strip()
        return values

    def run(self, step, threads):
        """One timed call: its seconds; the split of its time (key=value words), if the step gives
        one, is kept in self.split."""
        words = self.ask("run %s %d" % (step, threads)).split()
        self.split = dict((k, float(v)) for k, v in (w.split("=", 1) for w in words[1:]))
        return float(words[0])

    def close(self):
        with contextlib.suppress(BrokenPipeError):
            self.proc.stdin.write("quit\n")
            self.proc.stdin.close()
        self.proc.wait()


def blas_limits(threads):
    try:
        from threadpoolctl import threadpool_limits
        return threadpool_limits(limits=threads)
    except ImportError:
        return contextlib.nullcontext()


def blas_threads():
    try:
        import threadpoolctl
        counts = [i.get("num_threads", 1) for i in threadpoolctl.threadpool_info() if i.get("user_api") == "blas"]
        return max(counts) if counts else 1
    except ImportError:
        return 1


@contextlib.contextmanager
def pinned(ours, cpu):
    """Both sides on processor \a cpu alone (our serving thread and this one), for one-thread rows."""
    start = os.sched_getaffinity(0)
    os.sched_setaffinity(0, {cpu})
    ours.ask("pin %d" % cpu)
    try:
        yield
    finally:
        ours.ask("pin -1")
        os.sched_setaffinity(0, start)


def interleaved(ours, step, threads, peer, pairs, budget):
    """Medians of our call and the peer's, taken in turns: one warm-up pair, then up to `pairs`
    pairs (fewer once `budget` seconds are spent). Returns (ours, peer, peer's last result); the
    medians of the split of our calls' time, where the step gives one, are left in
    interleaved.split."""
    ours.run(step, threads)
    result = peer()
    time.sleep(SETTLE)
    mine, theirs = [], []
    splits = []
    start = time.perf_counter()
    for _ in range(pairs):
        mine.append(ours.run(step, threads))
        if ours.split:
            splits.append(ours.split)
        t0 = time.perf_counter()
        result = peer()
        theirs.append(time.perf_counter() - t0)
        time.sleep(SETTLE)
        if time.perf_counter() - start > budget and len(mine) >= 3:
            break
    interleaved.split = {k: float(np.median([sp[k] for sp in splits])) for k in (splits[0] if splits else {})}
    return float(np.median(mine)), float(np.median(theirs)), result


ROWS = []

# What each side waits after its timed call, outside its time, as bench_peers does after each of
# ours: the threads of that call (ours look for more work for a millisecond, OpenBLAS's a while
# longer) are asleep when the other side's call starts.
SETTLE = 0.005


def compare(ours, label, step, peer_name, peer, check, parallel_peer=False, targets=(0.0, 0.0), pairs=7,
            budget=30.0, one_thread=True, bytes_moved=0.0):
    """Times the step on one thread and on the default threads against the peer and prints the row.
    check(result) gives the agreement text of the peer's answer with ours. targets: the ratios the
    one-thread and the default-thread columns are to reach (0: none)."""
    cols = []
    result = None
    configs = ([1] if one_thread else []) + [0]
    for threads in configs:
        if threads == 1:
            with pinned(ours, max(os.sched_getaffinity(0))), blas_limits(1):
                mine, theirs, result = interleaved(ours, step, 1, peer, pairs, budget)
            peer_threads = 1
            split = interleaved.split
        else:
            limit = ours.threads if parallel_peer else 1
            with blas_limits(limit):
                peer_threads = blas_threads() if parallel_peer else 1
                mine, theirs, result = interleaved(ours, step, 0, peer, pairs, budget)
            split = interleaved.split
        cols.append((threads, mine, theirs, peer_threads, split))
    text = check(result)
    load = os.getloadavg()[0]
    parts = []
    verdicts = []
    for (threads, mine, theirs, peer_threads, split), target in zip(cols, targets if one_thread else targets[1:]):
        ratio = theirs / mine if mine > 0 else float("nan")
        name = "1 thread" if threads == 1 else "%d threads" % ours.threads
        extra = ""
        if bytes_moved > 0:
            extra = ", %.1f GB/s" % (bytes_moved / mine / 1e9)
        if split:
            extra += " (%s)" % ", ".join("%s %.0f ms" % (k, v) for k, v in split.items())
        goal = ""
        if target > 0:
            met = ratio >= target
            verdicts.append(met)
            goal = " (>= %gx %s)" % (target, "met" if met else "NOT met")
        parts.append("%s: ours %8.2f ms%s, peer on %d %8.2f ms, %5.2fx%s" % (
            name, mine * 1e3, extra, peer_threads, theirs * 1e3, ratio, goal))
        ROWS.append((label, name, mine, theirs, ratio, target, target <= 0 or ratio >= target, load))
    print("%-30s %-26s | %s | load %.1f | %s" % (label, peer_name, " | ".join(parts), load, text), flush=True)


def marching_cubes(ours):
    from scipy.spatial import cKDTree
    from skimage import measure
    for n in (256, 512):
        tag = "mc-%d" % n
        values = ours.answer("mc%d" % n)
        # The conversion scikit-image would make of the bytes is made before the timed span, as
        # ours reads the bytes as they are.
        vol = np.load(path(tag + ".npy")).astype(np.float32)
        iso = values.get(tag + ".iso", 120.0)
        # Ours counts samples at the level as inside, scikit-image those above it.
        level = iso - 1e-6
        ours_verts = np.load(path(tag + ".verts.npy"))
        ours_faces = np.load(path(tag + ".faces.npy"))

        def check(result):
            verts, faces = result[0], result[1]
            theirs = verts[:, ::-1].astype(np.float64)  # (z, y, x) to (x, y, z)
            d_ours, _ = cKDTree(theirs).query(ours_verts, k=1)
            d_theirs, _ = cKDTree(ours_verts).query(theirs, k=1)
            far = max(d_ours.max(), d_theirs.max())
            same = len(ours_verts) == len(theirs) and far < 1e-4
            return "vertices %d / %d, farthest %.1e, triangles %d / %d: %s" % (
                len(ours_verts), len(theirs), far, len(ours_faces), len(faces),
                "same vertex set" if same else "DIFFERENT vertex set")
        compare(ours, "marching cubes %d^3" % n, "mc%d" % n, "skimage marching_cubes",
                lambda: measure.marching_cubes(vol, level=level), check, targets=(0.0, 3.0),
                pairs=5 if n == 256 else 3, budget=60.0)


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


def decimation(ours):
    import vtk
    ours.answer("decimate")
    verts, faces = np.load(path("surface.verts.npy")), np.load(path("surface.faces.npy"))
    source = polydata(verts, faces)
    mine = polydata(np.load(path("decimated.verts.npy")), np.load(path("decimated.faces.npy")))
    ours_err = distance_to(source, mine)
    n_ours = mine.GetNumberOfPolys()
    for name, make in (("VTK QuadricDecimation", vtk.vtkQuadricDecimation),
                       ("VTK DecimatePro", vtk.vtkDecimatePro)):
        def run():
            f = make()
            f.SetInputData(source)
            f.SetTargetReduction(0.5)
            f.Update()
            return f.GetOutput()

        def check(out):
            err = distance_to(source, out)
            # Both sides by the same measure: the distance of every point of the input to the
            # decimated surface (not to its points).
            same_count = abs(out.GetNumberOfPolys() - n_ours) <= max(2, n_ours // 1000)
            verdicts = ["same count" if same_count else "count NOT the same",
                        "mean within" if ours_err[0] <= err[0] else "mean NOT within",
                        "max within" if ours_err[1] <= err[1] else "max NOT within"]
            return "triangles %d / %d, distance mean %.4f / %.4f, max %.4f / %.4f: %s" % (
                n_ours, out.GetNumberOfPolys(), ours_err[0], err[0], ours_err[1], err[1], ", ".join(verdicts))
        # VTK's decimation filters run on one thread whatever VTK's thread settings.
        compare(ours, "decimation 100k to 50%", "decimate", name, run, check, targets=(2.0, 2.0), pairs=5)


def smoothing(ours):
    import vtk
    from vtk.util import numpy_support
    values = ours.answer("smooth")
    verts, faces = np.load(path("surface.verts.npy")), np.load(path("surface.faces.npy"))
    source = polydata(verts.astype(np.float32), faces)
    iterations = int(values.get("smooth.iterations", 25))
    factor = values.get("smooth.factor", 0.3)
    mine = np.load(path("smoothed.verts.npy"))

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

    def check(out):
        theirs = numpy_support.vtk_to_numpy(out.GetPoints().GetData()).astype(np.float64)
        diag = float(np.linalg.norm(verts.max(0) - verts.min(0)))
        moved = float(np.max(np.linalg.norm(theirs - verts, axis=1)))
        diff = float(np.max(np.linalg.norm(theirs - mine, axis=1)))
        return "largest difference %.2e of the box diagonal (the points moved up to %.2e): %s" % (
            diff / diag, moved / diag, "same surface" if diff <= 0.02 * moved else "DIFFERENT surface")
    compare(ours, "Laplacian smoothing 100k", "smooth", "VTK SmoothPolyDataFilter", run, check,
            targets=(0.0, 2.0), pairs=5)


def unmixing(ours):
    from sklearn.decomposition import NMF
    values = ours.answer("mcr")
    D = np.load(path("cube.npy"))
    S = np.load(path("spectra.npy"))
    norm = np.linalg.norm(D)

    def nmf():
        model = NMF(n_components=3, init="nndsvd", max_iter=200)
        W = model.fit_transform(D)
        return np.linalg.norm(D - W @ model.components_) / norm, model.n_iter_

    def check_mcr(result):
        err, iters = result
        mine = values.get("mcr.misfit", float("nan"))
        return "misfit %.5f (%d iterations) / %.5f (%d iterations): %s" % (
            mine, values.get("mcr.iterations", 0), err, iters, "equal or lower" if mine <= err * (1 + 1e-3) else "HIGHER")
    compare(ours, "MCR 3 x 20 x 512^2", "mcr", "sklearn NMF nndsvd", nmf, check_mcr, parallel_peer=True,
            targets=(2.0, 2.0), pairs=3, budget=60.0)

    ours.answer("direct")
    mine = np.load(path("direct.npy"))
    St = np.ascontiguousarray(S.T)
    Dt = np.ascontiguousarray(D.T)

    def check_direct(X):
        got = mine if mine.shape == X.shape else mine.T
        positive = np.all(X >= 0, axis=0)
        rel = np.max(np.abs(got[:, positive] - X[:, positive])) / np.max(np.abs(X[:, positive]))
        return "largest difference %.1e where least squares is non-negative (%d%% of the pixels)" % (
            rel, round(100 * positive.mean()))
    # The transposes NumPy's solver takes are made before the timed span.
    compare(ours, "direct unmixing 20 x 512^2", "direct", "NumPy lstsq",
            lambda: np.linalg.lstsq(St, Dt, rcond=None)[0], check_direct, parallel_peer=True, pairs=7)


def image_kernels(ours):
    from scipy import ndimage
    for tag in ("float", "u16"):
        values = ours.answer("threshold-" + tag)
        a = np.load(path("picture-%s.npy" % tag))
        level = values["threshold.level." + tag]
        # A whole-number level is compared as an integer with integer pixels, as a user writes it.
        if a.dtype.kind in "ui" and float(level).is_integer():
            level = int(level)
        mine = np.load(path("threshold-%s.npy" % tag)).astype(bool)

        def check_mask(mask):
            same = np.array_equal(mine, mask)
            return "mask " + ("identical" if same else "DIFFERENT (%d pixels)" % int(np.sum(mine != mask)))
        compare(ours, "threshold 2048^2 %s" % tag, "threshold-" + tag, "NumPy a > %s" % level,
                lambda: a > level, check_mask, targets=(1.0, 1.5), pairs=41, budget=10.0,
                bytes_moved=values["threshold.bytes." + tag])

        values = ours.answer("rotate-" + tag)
        angle = values.get("rotate.angle", 30.0)
        rotated = np.load(path("rotate-%s.npy" % tag)).astype(np.float64)

        def check_rotation(out):
            diff = np.abs(rotated - out.astype(np.float64))
            tol = 1.0 if tag == "u16" else 1e-3 * float(np.max(np.abs(out)))
            share = float(np.mean(diff > tol))
            return "largest difference %.3g, %.3f%% of the pixels beyond %.3g: %s" % (
                diff.max(), 100 * share, tol, "same picture" if share < 1e-3 else "DIFFERENT picture")
        # SciPy's own default outside the picture ("constant" with 0), bilinear, no prefilter (which
        # order 1 does not use).
        compare(ours, "rotation 2048^2 %s" % tag, "rotate-" + tag, "SciPy ndimage.rotate",
                lambda: ndimage.rotate(a, angle, reshape=False, order=1, cval=0), check_rotation,
                targets=(0.0, 10.0), pairs=9, budget=20.0)


def main():
    # bench_peers writes its inputs and answers into the folder; one named anew is made here.
    os.makedirs(folder, exist_ok=True)
    ours = Ours()
    try:
        import threadpoolctl
        blas = [(i.get("internal_api"), i.get("architecture"), i.get("num_threads"))
                for i in threadpoolctl.threadpool_info()]
    except ImportError:
        blas = []
    print("peers on %s: %d processors, ours on %d threads, BLAS %s, load %.1f" % (
        folder, os.cpu_count(), ours.threads, blas, os.getloadavg()[0]))
    print("each row: median of interleaved calls; 1 thread: both sides pinned to one processor; "
          "'peer on N': the peer's own thread count")
    only = sys.argv[3:]
    try:
        for step in (marching_cubes, decimation, smoothing, unmixing, image_kernels):
            if not only or step.__name__ in only:
                step(ours)
    finally:
        ours.close()
    missed = ["%s (%s)" % (r[0], r[1]) for r in ROWS if not r[6]]
    print("targets not met: " + (", ".join(missed) if missed else "none"))


if __name__ == "__main__":
    main()
