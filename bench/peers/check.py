#!/usr/bin/python3
"""A second timing of the peer comparison, by other means than peers.py, to check its ratios.

    check.py BIN FOLDER [--pairs N] [--against PEERS_OUTPUT | --alternate PEERS_OUTPUT] [step...]

BIN holds bench_peers and peers_check (build/bench/bin after `scripts/bench peers`); FOLDER the
inputs bench_peers writes (build/bench/peers; written here by bench_peers --hx_serve when absent).
The steps are peers.py's: marching_cubes, decimation, smoothing, unmixing, image_kernels (all by
default).

Every row starts two programs of its own: peers_check, which times one step of ours with its own
timer, and this script again as the peer (--peer), which times the peer's call; both start with the
C library's allocation thresholds of a long-running process (see ALLOCATOR). Both read the same
input files, make one call as a warm-up, then make one timed call for every "go" they are sent;
the calls of the two alternate, N pairs a row (5 by default, 41 for calls under 10 ms; who goes
first alternates too), each side waiting 5 ms after its call before it answers (so the threads of
one call are asleep when the other's starts), and the row gives the medians. One-thread rows start both under `taskset -c CPU` (the same processor)
with OPENBLAS_NUM_THREADS=1 and OMP_NUM_THREADS=1, ours limited to one thread and the peer's BLAS
to one through threadpoolctl; default-thread rows give ours the program's threads and the peer
its own defaults (OpenBLAS on every processor), and name the peer's thread count. The load
average is printed beside each row.

With --against, the output of peers.py (`scripts/bench peers > FILE`) is read and every ratio of
both tables is compared, as check / peers.py, marked when they differ by more than 15 %. With
--reuse CHECK_OUTPUT the rows are read from an earlier output of this script instead of timed
(to compare one check with several runs of peers.py). With --alternate, peers.py itself is run
step by step (output appended to PEERS_OUTPUT), each step followed at once by this script's rows of
it, and the two are then compared as with --against: on a machine whose speed drifts over minutes
(a virtual machine whose host reclaims and hands back memory moves a peer that maps 40 MB a call by
a quarter), both timings of a row then see the same minutes.
"""
import os
import re
import statistics
import subprocess
import sys
import time

import numpy as np

# Each side waits this long after its timed call before it answers, so that the threads of that call
# (ours check for more work for a millisecond, OpenBLAS's a while longer) are asleep when the other
# side's call starts.
SETTLE = 0.005

# ---- the peer side (run as: check.py --peer ROW FOLDER THREADS) ----------------------------------


def peer_call(row, folder):
    """The peer's call for \a row on the inputs in \a folder (conversions made here, before any
    timer) and a summary of its answer."""
    def load(name):
        return np.load(os.path.join(folder, name))

    if row in ("mc256", "mc512"):
        from skimage import measure
        volume = load("mc-%s.npy" % row[2:]).astype(np.float32)
        # Ours puts samples at the level inside, scikit-image those above it: a level just below.
        return (lambda: measure.marching_cubes(volume, level=120.0 - 1e-3),
                lambda r: "vertices %d triangles %d" % (len(r[0]), len(r[1])))
    if row in ("decimate-quadric", "decimate-pro", "smooth"):
        import vtk
        from vtk.util import numpy_support
        verts, faces = load("surface.verts.npy"), load("surface.faces.npy")
        points = vtk.vtkPoints()
        points.SetData(numpy_support.numpy_to_vtk(
            np.ascontiguousarray(verts.astype(np.float32) if row == "smooth" else verts), deep=True))
        cells = vtk.vtkCellArray()
        cells.SetData(numpy_support.numpy_to_vtkIdTypeArray(np.arange(0, 3 * len(faces) + 1, 3, dtype=np.int64),
                                                            deep=True),
                      numpy_support.numpy_to_vtkIdTypeArray(faces.astype(np.int64).ravel(), deep=True))
        surface = vtk.vtkPolyData()
        surface.SetPoints(points)
        surface.SetPolys(cells)
        if row == "smooth":
            def call():
                f = vtk.vtkSmoothPolyDataFilter()
                f.SetInputData(surface)
                f.SetNumberOfIterations(25)
                f.SetRelaxationFactor(0.3)
                f.SetConvergence(0.0)
                f.FeatureEdgeSmoothingOff()
                f.BoundarySmoothingOn()
                f.Update()
                return f.GetOutput()
        else:
            kind = vtk.vtkQuadricDecimation if row == "decimate-quadric" else vtk.vtkDecimatePro

            def call():
                f = kind()
                f.SetInputData(surface)
                f.SetTargetReduction(0.5)
                f.Update()
                return f.GetOutput()
        return call, lambda r: "points %d triangles %d" % (r.GetNumberOfPoints(), r.GetNumberOfPolys())
    if row == "mcr":
        from sklearn.decomposition import NMF
        D = load("cube.npy")

        def call():
            model = NMF(n_components=3, init="nndsvd", max_iter=200)
            W = model.fit_transform(D)
            return W, model
        return call, lambda r: "misfit %.5f iterations %d" % (
            np.linalg.norm(D - r[0] @ r[1].components_) / np.linalg.norm(D), r[1].n_iter_)
    if row == "direct":
        St, Dt = np.ascontiguousarray(load("spectra.npy").T), np.ascontiguousarray(load("cube.npy").T)
        return lambda: np.linalg.lstsq(St, Dt, rcond=None)[0], lambda r: "shape %s" % (r.shape,)
    if row.startswith("threshold-"):
        a = load("picture-%s.npy" % row[10:])
        level = 2000.5 if a.dtype.kind == "f" else 2000  # an integer level for integer pixels
        return lambda: a > level, lambda r: "pixels set %d" % int(np.count_nonzero(r))
    if row.startswith("rotate-"):
        from scipy import ndimage
        a = load("picture-%s.npy" % row[7:])
        return lambda: ndimage.rotate(a, 30.0, reshape=False, order=1), lambda r: "shape %s" % (r.shape,)
    sys.exit("unknown row " + row)


def blas_threads():
    import threadpoolctl
    counts = [i["num_threads"] for i in threadpoolctl.threadpool_info() if i.get("user_api") == "blas"]
    return max(counts) if counts else 1


def serve_peer(row, folder, threads):
    import threadpoolctl
    call, summary = peer_call(row, folder)
    limits = threadpoolctl.threadpool_limits(limits=1) if threads == 1 else None
    # Only NumPy's and SciPy's BLAS run on several threads here; VTK's filters and scikit-image's
    # marching cubes run on one.
    uses_blas = row in ("mcr", "direct")
    result = call()
    print("ready %d %s" % (blas_threads() if uses_blas else 1, summary(result)), flush=True)
    for line in sys.stdin:
        if line.strip() != "go":
            break
        result = None
        t0 = time.perf_counter()
        result = call()
        t1 = time.perf_counter()
        time.sleep(SETTLE)
        print("%.9f" % (t1 - t0), flush=True)
    del limits


# ---- the comparison -------------------------------------------------------------------------------

# The rows: name, the step group of peers.py, the label and the peer named in peers.py's output.
ROWS = [
    ("mc256", "marching_cubes", "marching cubes 256^3", "skimage"),
    ("mc512", "marching_cubes", "marching cubes 512^3", "skimage"),
    ("decimate-quadric", "decimation", "decimation 100k to 50%", "QuadricDecimation"),
    ("decimate-pro", "decimation", "decimation 100k to 50%", "DecimatePro"),
    ("smooth", "smoothing", "Laplacian smoothing 100k", "SmoothPolyData"),
    ("mcr", "unmixing", "MCR 3 x 20 x 512^2", "NMF"),
    ("direct", "unmixing", "direct unmixing 20 x 512^2", "lstsq"),
    ("threshold-float", "image_kernels", "threshold 2048^2 float", "NumPy"),
    ("threshold-u16", "image_kernels", "threshold 2048^2 u16", "NumPy"),
    ("rotate-float", "image_kernels", "rotation 2048^2 float", "SciPy"),
    ("rotate-u16", "image_kernels", "rotation 2048^2 u16", "SciPy"),
]
# What peers_check calls each row (both decimation rows time the same call of ours).
OURS = {"decimate-quadric": "decimate", "decimate-pro": "decimate"}
# The steps bench_peers answers to write each row's inputs.
INPUTS = {"mc256": ["mc256"], "mc512": ["mc512"], "decimate-quadric": ["decimate"], "decimate-pro": ["decimate"],
          "smooth": ["smooth"], "mcr": ["mcr"], "direct": ["direct"], "threshold-float": ["threshold-float"],
          "threshold-u16": ["threshold-u16"], "rotate-float": ["rotate-float"], "rotate-u16": ["rotate-u16"]}
FILES = {"mc256": "mc-256.npy", "mc512": "mc-512.npy", "decimate": "surface.faces.npy", "smooth": "surface.faces.npy",
         "mcr": "cube.npy", "direct": "spectra.npy", "threshold-float": "picture-float.npy",
         "threshold-u16": "picture-u16.npy", "rotate-float": "picture-float.npy", "rotate-u16": "picture-u16.npy"}


class Side:
    """One serving program (ours or the peer) of a row."""

    def __init__(self, command, env):
        self.proc = subprocess.Popen(command, stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True, bufsize=1,
                                     env=env)
        ready = self.proc.stdout.readline().split(" ", 2)
        if ready[0] != "ready":
            sys.exit("%s did not start" % command)
        self.threads, self.summary = int(ready[1]), ready[2].strip() if len(ready) > 2 else ""

    def once(self):
        self.proc.stdin.write("go\n")
        self.proc.stdin.flush()
        return float(self.proc.stdout.readline())

    def close(self):
        self.proc.stdin.close()
        self.proc.wait()


# Both drivers start with the C library's allocation thresholds at the values a long-running process
# grows them to (the largest freed block it maps, and twice that before it gives memory back): a
# fresh process otherwise hands every freed output of some megabytes back to the system and faults
# its pages in again on the next call (marching cubes 256³: about 4,300 page faults a call against
# some 250 in bench_peers' long-running server).
# Rows whose calls take less than SHORT seconds get SHORT_PAIRS pairs (as peers.py gives them): the
# cache and the processor's clock after the other side's call move a millisecond's call by a third.
SHORT, SHORT_PAIRS = 0.01, 41

ALLOCATOR = "glibc.malloc.mmap_threshold=33554432:glibc.malloc.trim_threshold=67108864"


def time_row(binary_dir, folder, row, one_thread, pairs, cpu):
    env = dict(os.environ)
    env["GLIBC_TUNABLES"] = ALLOCATOR
    prefix = []
    if one_thread:
        env.update(OPENBLAS_NUM_THREADS="1", OMP_NUM_THREADS="1")
        prefix = ["taskset", "-c", str(cpu)]
    else:
        env.pop("OPENBLAS_NUM_THREADS", None)
        env.pop("OMP_NUM_THREADS", None)
    threads = "1" if one_thread else "0"
    ours = Side(prefix + [os.path.join(binary_dir, "peers_check"), OURS.get(row, row), folder, threads], env)
    peer = Side(prefix + [sys.executable, os.path.abspath(__file__), "--peer", row, folder, threads], env)
    mine, theirs = [], []
    try:
        i = 0
        while i < pairs:
            if i == 1 and max(mine[0], theirs[0]) < SHORT:
                pairs = max(pairs, SHORT_PAIRS)  # the median of calls under SHORT needs more of them
            if i % 2 == 0:
                mine.append(ours.once())
                theirs.append(peer.once())
            else:
                theirs.append(peer.once())
                mine.append(ours.once())
            i += 1
    finally:
        ours.close()
        peer.close()
    return statistics.median(mine), statistics.median(theirs), ours, peer


def write_inputs(binary_dir, folder, rows):
    """Has bench_peers write the inputs of \a rows that \a folder lacks."""
    steps = []
    for row in rows:
        for step in INPUTS[row]:
            if not os.path.exists(os.path.join(folder, FILES[step])) and step not in steps:
                steps.append(step)
    if not steps:
        return
    os.makedirs(folder, exist_ok=True)
    serve = subprocess.Popen([os.path.join(binary_dir, "bench_peers"), "--hx_serve", "--hx_peer_dir=" + folder],
                             stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True)
    serve.communicate("".join("answer %s\n" % s for s in steps) + "quit\n")


def read_output(path, own=False):
    """The ratios peers.py printed (or this script, \a own): {row: {"1": ratio, "N": ratio, "load": load}}."""
    table = {}
    with open(path) as f:
        for line in f:
            for name, group, label, word in ROWS:
                if (line.startswith(name + " ") if own else line.startswith(label) and word in line):
                    cols = {}
                    for m in re.finditer(r"(\d+) threads?: ours\s+([\d.]+) ms[^|]*?peer on (\d+)\s+([\d.]+) ms,\s+"
                                         r"([\d.]+)x", line):
                        cols["1" if m.group(1) == "1" else "N"] = float(m.group(5))
                    load = re.search(r"\| load ([\d.]+)", line)
                    cols["load"] = float(load.group(1)) if load else float("nan")
                    if "1" in cols or "N" in cols:  # not a line of an agreement table
                        table[name] = cols
    return table


def main():
    args = sys.argv[1:]
    if args[:1] == ["--peer"]:
        serve_peer(args[1], args[2], int(args[3]))
        return
    pairs, against, reuse, alternate = 5, None, None, None
    rest = []
    while args:
        a = args.pop(0)
        if a == "--pairs":
            pairs = int(args.pop(0))
        elif a == "--against":
            against = args.pop(0)
        elif a == "--reuse":
            reuse = args.pop(0)
        elif a == "--alternate":
            alternate = args.pop(0)
        else:
            rest.append(a)
    if len(rest) < 2:
        sys.exit(__doc__)
    binary_dir, folder, groups = rest[0], os.path.abspath(rest[1]), rest[2:]
    rows = [r for r in ROWS if not groups or r[1] in groups or r[0] in groups]
    if reuse:
        results = read_output(reuse, own=True)
        rows = [r for r in rows if r[0] in results]
    elif alternate:
        open(alternate, "w").close()
        results = {}
        for group in dict.fromkeys(r[1] for r in rows):  # peers.py's steps, in its order
            text = subprocess.run([sys.executable, os.path.join(os.path.dirname(os.path.abspath(__file__)), "peers.py"),
                                   os.path.join(binary_dir, "bench_peers"), folder, group], stdout=subprocess.PIPE,
                                  text=True, check=True).stdout
            with open(alternate, "a") as out:
                out.write(text)
            sys.stdout.write("peers.py " + group + ":\n" + "".join(l + "\n" for l in text.splitlines() if " | " in l))
            group_rows = [r for r in rows if r[1] == group]
            write_inputs(binary_dir, folder, [r[0] for r in group_rows])
            results.update(time_rows(binary_dir, folder, group_rows, pairs))
        against = alternate
    else:
        write_inputs(binary_dir, folder, [r[0] for r in rows])
        results = time_rows(binary_dir, folder, rows, pairs)
    compare(rows, results, against)


def time_rows(binary_dir, folder, rows, pairs):
    """Times \a rows, prints them and returns their ratios."""
    cpu = max(os.sched_getaffinity(0))
    print("check on %s: %d processors, one-thread rows on processor %d, %d pairs a row, load %.1f" % (
        folder, os.cpu_count(), cpu, pairs, os.getloadavg()[0]), flush=True)
    results = {}
    for name, group, label, word in rows:
        cols = {}
        parts = []
        for one in (True, False):
            mine, theirs, ours, peer = time_row(binary_dir, folder, name, one, pairs, cpu)
            ratio = theirs / mine
            key = "1" if one else "N"
            cols[key] = ratio
            rate = ""
            if name.startswith("threshold-"):
                # The memory a threshold moves: the picture read and the byte mask written.
                a = np.load(os.path.join(folder, "picture-%s.npy" % name[10:]), mmap_mode="r")
                rate = ", %.1f GB/s" % ((a.nbytes + a.size) / mine / 1e9)
            parts.append("%s: ours %8.2f ms%s, peer on %d %8.2f ms, %5.2fx" % (
                "1 thread" if one else "%d threads" % ours.threads, mine * 1e3, rate, peer.threads, theirs * 1e3,
                ratio))
        cols["load"] = os.getloadavg()[0]
        results[name] = cols
        print("%-18s | %s | load %.1f | ours: %s; peer: %s" % (name, " | ".join(parts), cols["load"], ours.summary,
                                                              peer.summary), flush=True)
    return results


def compare(rows, results, against):
    """Prints the agreement of \a results with the peers.py output in the file \a against."""
    if against:
        table = read_output(against)
        print("\nagreement with %s (check / peers.py; beyond 15 %% marked)" % against)
        worst = 0.0
        for name, group, label, word in rows:
            if name not in table:
                print("%-18s | not in the peers.py output" % name)
                continue
            parts = []
            for key, title in (("1", "1 thread"), ("N", "default")):
                h, c = table[name].get(key), results[name][key]
                if h is None:
                    parts.append("%s: -" % title)
                    continue
                q = c / h
                worst = max(worst, abs(q - 1.0))
                parts.append("%s: %5.2fx / %5.2fx = %4.2f%s" % (title, c, h, q, "  DISAGREE" if abs(q - 1) > 0.15 else ""))
            print("%-18s | %s | load %.1f / %.1f" % (name, " | ".join(parts), results[name]["load"],
                                                     table[name]["load"]))
        print("largest disagreement: %.0f %%" % (100 * worst))


if __name__ == "__main__":
    main()
