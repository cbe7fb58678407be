#!/usr/bin/env python3
"""Start-up time and memory of the client against the smallest possible
Qt WebEngine window loading the same page, side by side in one run.

Time: from process start to the home page's load event (as the stand-in
service records it). Memory: PSS of the process and all its web-engine
processes, 3 s after the load event.

  bench_startup.py <build> [<other build>...]
With more than one build folder (the Qt 6 build in build/ and the Qt 5 build
in build-qt5/), each client is measured against its own build's bare window,
all in the same run, in turns, and printed as one table."""
import json, os, shutil, signal, statistics, subprocess, sys, tempfile, time, urllib.request

builds = [b for b in sys.argv[1:] if os.path.isfile(os.path.join(b, "bin", "kestrelhub"))]
if not builds:
    raise SystemExit("no built client in " + " ".join(sys.argv[1:]))
runs = int(os.environ.get("KH_BENCH_RUNS", "5"))
service = os.path.join(builds[0], "bin", "kestrelhub-devservice")


def qt_of(build):
    """The Qt major version a build folder was configured for."""
    try:
        with open(os.path.join(build, "CMakeCache.txt")) as cache:
            for line in cache:
                if line.startswith("KH_QT_MAJOR:"):
                    return "Qt " + line.strip().split("=", 1)[1]
    except OSError:
        pass
    return os.path.basename(os.path.normpath(build))


def http(base, path, body=None):
    request = urllib.request.Request(base + path, data=body, method="POST" if body is not None else "GET")
    with urllib.request.urlopen(request, timeout=5) as reply:
        return reply.read()


def descendants(root):
    children = {}
    for entry in os.listdir("/proc"):
        if entry.isdigit():
            try:
                with open(f"/proc/{entry}/stat") as stat:
                    ppid = int(stat.read().rsplit(")", 1)[1].split()[1])
                children.setdefault(ppid, []).append(int(entry))
            except (OSError, ValueError):
                pass
    found, todo = [], [root]
    while todo:
        pid = todo.pop()
        found.append(pid)
        todo.extend(children.get(pid, []))
    return found


def pss_kib(root):
    total = 0
    for pid in descendants(root):
        try:
            with open(f"/proc/{pid}/smaps_rollup") as rollup:
                for line in rollup:
                    if line.startswith("Pss:"):
                        total += int(line.split()[1])
        except OSError:
            pass
    return total


def measure(command, base, profile_root):
    env = dict(os.environ)
    for name, sub in (("XDG_CONFIG_HOME", "config"), ("XDG_DATA_HOME", "data"), ("XDG_CACHE_HOME", "cache"),
                      ("XDG_RUNTIME_DIR", "runtime")):
        path = os.path.join(profile_root, sub)
        os.makedirs(path, mode=0o700, exist_ok=True)
        env[name] = path
    env.update(KESTRELHUB_SERVICE_URL=base, KESTRELHUB_CONTENT_URL=base + "/content",
               KESTRELHUB_HELP_URL=base + "/help", KESTRELHUB_ANALYTICS_HOST="analytics.invalid")
    if os.geteuid() == 0:
        env["QTWEBENGINE_DISABLE_SANDBOX"] = "1"
    http(base, "/__test/reset", b"")
    start = time.monotonic()
    process = subprocess.Popen(command, env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                               start_new_session=True)
    loaded = None
    while time.monotonic() - start < 60:
        events = json.loads(http(base, "/__test/events"))
        if any(e.get("type") == "load" and e.get("data", {}).get("path") == "/projects" for e in events):
            loaded = time.monotonic() - start
            break
        time.sleep(0.01)
    time.sleep(3)
    memory = pss_kib(process.pid)
    os.killpg(process.pid, signal.SIGKILL)
    process.wait()
    if loaded is None:
        raise SystemExit(f"{command[0]} did not load the home page")
    return loaded * 1000, memory / 1024


def main():
    server = subprocess.Popen([service, "--port", "0"], stdout=subprocess.PIPE, text=True)
    line = server.stdout.readline().strip()
    base = "http://127.0.0.1:" + line.split("=", 1)[1]
    commands = {}
    for build in builds:
        qt = qt_of(build)
        commands[f"{qt} client"] = [os.path.join(build, "bin", "kestrelhub")]
        commands[f"{qt} floor"] = [os.path.join(build, "bin", "bench_minimal_webview"), base + "/projects"]
    results = {name: [] for name in commands}
    try:
        for run in range(runs):
            for name, command in commands.items():
                root = tempfile.mkdtemp(prefix="khbench-")
                try:
                    results[name].append(measure(command, base, root))
                finally:
                    shutil.rmtree(root, ignore_errors=True)
    finally:
        server.terminate()
    print(f"start-up benchmark, {runs} runs each, median")
    medians = {}
    for name, values in results.items():
        ms = statistics.median(v[0] for v in values)
        mib = statistics.median(v[1] for v in values)
        medians[name] = (ms, mib)
        print(f"  {name:12s} load event {ms:7.0f} ms   PSS after 3 s {mib:7.1f} MiB")
    for build in builds:
        qt = qt_of(build)
        (cms, cmib), (fms, fmib) = medians[f"{qt} client"], medians[f"{qt} floor"]
        print(f"  {qt} client/floor: time {cms / fms * 100:.0f} %, memory {cmib / fmib * 100:.0f} %")


main()
