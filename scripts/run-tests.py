#!/usr/bin/env python3
"""Runs every test case of the built test tree once.

Each test executable runs as few whole processes as possible, its cases in shuffled order (the
seed is printed; QUORLIN_TEST_SEED=N repeats an order), the processes in parallel. Cases whose
name holds "X11" run on xcb, in groups of whole suites (a suite longer than half a group dealt out
case by case), each group with its own X server, window
manager, tray, compositor and PulseAudio (scripts/with-services.sh); the other cases of an
executable run offscreen on the services of the calling run. A case that fails is run once more
alone, in a process of its own, to tell an order dependence (it passes alone: a fault to fix, reported
with the seed, that fails the run only with QUORLIN_TEST_STRICT_ORDER=1) from a fault of the case
itself (it fails the run). A case that skipped itself after other cases of its process (a check an
earlier case made impossible there) runs once more alone too, and what it does alone is its result.
A process that failed although its cases passed (a leak reported at exit, a crash or a hang between
two cases) fails the run, also when a case of it failed. Where no case fails or skips after others,
no case runs twice.

    scripts/run-tests.py BUILD_DIR [OUTPUT_DIR]   (called by scripts/test.sh inside with-services.sh)

Environment: QUORLIN_TEST_JOBS (offscreen processes at once, default: three quarters of the cores,
rounded), QUORLIN_TEST_X11_JOBS (X11 groups at once beside them, default: half as many; an X11
group spends much of its time waiting for what it looks at, so both run side by side, and once the
offscreen processes are done the X11 groups take their places too). More places cost more
processor time than they win: the processes slow each other down (memory, the page tables, the X
servers), and on 8 cores a whole run took 1,241 CPU-s on 6 places, 1,655 on 9, 2,032 on 12 and
about 2,400 on 16, ending after 361, 297, 298 and 330 s. QUORLIN_TEST_SEED (the shuffle seed),
QUORLIN_TEST_FILTER (a gtest filter over all executables, to run a part).

The processes start longest first, whatever their kind, so that the run does not end waiting for
a long one started last; how long each is comes from the times its cases took in the last run.
Before them, on two places of their own beside the others, start the processes whose cases kept
under a quarter of a core busy in the last run (they wait on the clock): beside the others they
cost little, started last they end the run late.
The processor time of each case (what its test program measured for it, and a share of the rest of
its process's, its services and start, by the time it took) is kept in OUTPUT_DIR/test-cpu.json,
seeded from scripts/test-cpu.json as the durations are; the cases that wait on the clock are grouped
apart from the others, so that they start first.
The groups are cut so that each place runs about three of them.

Each process's output is kept in OUTPUT_DIR/test-logs/ until the next run, and the output of a
process in which a case failed in OUTPUT_DIR/test-failures/ too (the last 30 of them, named by
the time and the seed), so that a failure seen in one of several runs in a row can still be read
after the others; the time each case took is kept in
OUTPUT_DIR/test-durations.json to balance the groups of the next run (a run whose folder has none
yet, as in a fresh checkout, starts from scripts/test-durations.json: the times of a whole run
kept with the scripts, to refresh from such a file now and then), the case list of each
executable in OUTPUT_DIR/test-lists.json until it is linked again (OUTPUT_DIR: BUILD_DIR). When
each process started and ended, and the processor time it and the programs it waited for took, is
kept in OUTPUT_DIR/test-timeline.json and summed up in the line before the closing summary.

The tests find scripts/test-tools first on their PATH: its ffmpeg serves a command that only makes a
file from ffmpeg's generated sources from BUILD_DIR/test-fixture-cache when an earlier run made the
same file with the same ffmpeg (QUORLIN_FIXTURE_CACHE names another folder).
"""

import concurrent.futures
import json
import os
import random
import re
import shutil
import subprocess
import sys
import threading
import time
from pathlib import Path

ROOT = Path(__file__).resolve().parent.parent
WITH_SERVICES = ROOT / "scripts" / "with-services.sh"
# The case times a run plans with for cases its output folder has no time of: without them a first
# run (every run of a fresh checkout) guesses every case alike, and its long cases, bunched in a
# few processes, end the run minutes after the other places went idle.
SEED_DURATIONS = ROOT / "scripts" / "test-durations.json"
TEST_TOOLS = ROOT / "scripts" / "test-tools"
# The processor time each case took in a whole run, for a first run (as SEED_DURATIONS).
SEED_CPU = ROOT / "scripts" / "test-cpu.json"

# Estimates for cases the duration file does not know yet (a first run): seconds.
DEFAULT_X11_SECONDS = 12.0
DEFAULT_UNIT_SECONDS = 0.4
# A group aims at the work of its kind shared out over twice its places (so that a group that
# takes longer than its estimate leaves others to share out), but at this much at least: each
# process pays for starting its executable and, for X11 groups, its services.
UNIT_GROUP_SECONDS = 45.0
X11_GROUP_SECONDS = 60.0
GROUPS_PER_PLACE = 3
# A process whose cases kept less than this share of a core busy in the last run (they wait on the
# clock: a pointer at rest for seconds, a device coming back) starts before the others, on one of
# LIGHT_PLACES places of their own: beside them it costs the machine little, and started last it
# would end the run long after them.
LIGHT_CPU_SHARE = 0.25
LIGHT_PLACES = 2
# One process may not hang the run: its case in progress fails after this long.
PROCESS_TIMEOUT = int(os.environ.get("QUORLIN_TEST_PROCESS_TIMEOUT", "1500"))
ALONE_TIMEOUT = 600
# Nor one case: a case still running after this long is taken for hung (the longest take about two
# minutes on a busy machine). Before its process is stopped, the stacks of its threads are written
# to its log, so that a hang seen only elsewhere (in CI) shows where it waits.
CASE_TIMEOUT = int(os.environ.get("QUORLIN_TEST_CASE_TIMEOUT", "600"))
# A case that fails after others of its process but passes alone is reported; with this set it
# also fails the run.
STRICT_ORDER = os.environ.get("QUORLIN_TEST_STRICT_ORDER", "") not in ("", "0")
# How many logs of processes with a failed case the build folder keeps across runs.
KEPT_FAILURE_LOGS = 30

RUN_RE = re.compile(r"^\[ RUN      \] (\S+)")
END_RE = re.compile(r"^\[ +(OK|FAILED|SKIPPED) +\] (\S+?)(?:, where .*)? \((\d+) ms\)")
# The processor time of the case just ended, as the test program measured it (itself and the programs
# it waited for): see testsupport/TestMain.cpp.
CASE_CPU_RE = re.compile(r"^QuorlinTest: processor time of the case: ([0-9.]+) s")
SANITIZER_RE = re.compile(r"^==\d+==ERROR|^\S+Sanitizer|runtime error:|^SUMMARY: \S+Sanitizer")

print_lock = threading.Lock()


def say(text):
    with print_lock:
        print(text, flush=True)


def is_x11(name):
    return "X11" in name


def binary_stamp(binary):
    """What changes when the executable is linked again: its size and modification time."""
    info = binary.stat()
    return [info.st_size, info.st_mtime_ns]


def list_cases(binary):
    """Full names of the executable's cases, in definition order."""
    environment = dict(os.environ, ASAN_OPTIONS=os.environ.get("ASAN_OPTIONS", "") + ":detect_leaks=0")
    output = subprocess.run([str(binary), "--gtest_list_tests"], cwd=binary.parent, env=environment,
                            stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True, timeout=300,
                            check=True).stdout
    cases, suite = [], None
    for line in output.splitlines():
        text = line.split("  #", 1)[0].rstrip()
        if not text:
            continue
        if not line.startswith(" "):
            suite = text
        elif suite and not suite.startswith("DISABLED_") and not text.strip().startswith("DISABLED_"):
            cases.append(suite + text.strip())
    return cases


def suite_of(name):
    return name.split(".", 1)[0]


def matches(pattern, name):
    """gtest's filter matching: '*', '?', ':'-separated positives, then '-' and negatives."""
    positive, _, negative = pattern.partition("-")

    def one(glob):
        return re.fullmatch(re.escape(glob).replace(r"\*", ".*").replace(r"\?", "."), name) is not None

    pos = [p for p in positive.split(":") if p] or ["*"]
    neg = [p for p in negative.split(":") if p]
    return any(one(p) for p in pos) and not any(one(p) for p in neg)


class Job:
    """One process: an executable and the cases it runs."""

    def __init__(self, binary, cases, x11, label):
        self.binary = binary
        self.cases = cases
        self.x11 = x11
        self.label = label
        self.estimate = 0.0
        # Its cases kept little of a core busy in the last run.
        self.light = False

    def filter(self):
        # A suite by name when the process runs all of it, else its cases by name (the shared test
        # main picks the X server when a positive pattern names X11).
        mine = set(self.cases)
        positives, seen = [], set()
        for case in self.cases:
            suite = suite_of(case)
            if suite in seen:
                continue
            seen.add(suite)
            whole = [c for c in ALL_CASES[self.binary] if suite_of(c) == suite]
            if all(c in mine for c in whole):
                positives.append(suite + ".*")
            else:
                positives.extend(c for c in self.cases if suite_of(c) == suite)
        return ":".join(positives)


ALL_CASES = {}


def base_name(case):
    """'Prefix/Suite.Test/param' -> 'Suite.Test'; None for a case that is not parameterised."""
    match = re.fullmatch(r"(?:[^/.]+/)?([^/.]+)\.([^/]+)/[^/]+", case)
    if not match:
        return None
    return match.group(1) + "." + match.group(2)


def planning_durations(durations, cases):
    """The durations the groups are cut by: the last run's, and for a case that run did not know,
    its share of the case it was split from (a case made parameterised keeps its name with a
    parameter after it) instead of the default guess, so that a split long case is still placed
    among the first on its first run."""
    known = dict(durations)
    instances = {}
    for case in cases:
        if case not in durations:
            base = base_name(case)
            if base in durations:
                instances.setdefault(base, []).append(case)
    for base, split in instances.items():
        count = sum(1 for case in cases if base_name(case) == base)
        for case in split:
            known[case] = durations[base] / count
    return known


def is_light(cases, durations, cpu):
    """Whether the cases kept less than LIGHT_CPU_SHARE of a core busy in the last run (every one of
    them timed then; a case that took no time counts, it adds nothing)."""
    timed = [c for c in cases if c in durations and c in cpu]
    took = sum(durations[c] for c in timed)
    return len(timed) == len(cases) and took > 0 and sum(cpu[c] for c in timed) / took < LIGHT_CPU_SHARE


def make_groups(binary, cases, x11, durations, cpu, target):
    """Groups of about `target` seconds: whole suites, longest first, each to the lightest group. A
    suite that alone would be more than half a group is dealt out case by case, so that no process
    runs much longer than the others (the whole run waits for its longest process). The parts that
    wait on the clock (`is_light`) are grouped apart from the others: mixed in, their group would
    not be light and would start among the rest instead of first."""
    default = DEFAULT_X11_SECONDS if x11 else DEFAULT_UNIT_SECONDS
    suites = {}
    for case in cases:
        suites.setdefault(suite_of(case), []).append(case)
    parts = []
    for suite_cases in suites.values():
        weight = sum(durations.get(c, default) for c in suite_cases)
        if weight > target / 2 and len(suite_cases) > 1:
            parts += [([c], durations.get(c, default)) for c in suite_cases]
        else:
            parts.append((suite_cases, weight))
    kind = "X11" if x11 else "offscreen"
    packed = []  # (cases, load, light)
    for light in (True, False):
        share = [(part, weight) for part, weight in parts if is_light(part, durations, cpu) == light]
        if not share:
            continue
        total = sum(weight for _, weight in share)
        count = max(1, min(len(share), round(total / target + 0.5)))
        groups = [[] for _ in range(count)]
        loads = [0.0] * count
        for part, weight in sorted(share, key=lambda p: -p[1]):
            lightest = loads.index(min(loads))
            groups[lightest].extend(part)
            loads[lightest] += weight
        packed += [(group, load, light) for group, load in zip(groups, loads) if group]
    jobs = []
    for index, (group, load, light) in enumerate(packed):
        job = Job(binary, group, x11, f"{binary.name} [{kind} {index + 1}/{len(packed)}]")
        job.estimate = load
        job.light = light
        jobs.append(job)
    return jobs


def run_process(job, filter_text, shuffle, seed, log_path, timeout):
    command = [str(job.binary), f"--gtest_filter={filter_text}"]
    if shuffle:
        command += ["--gtest_shuffle", f"--gtest_random_seed={seed}"]
    if job.x11:
        command = [str(WITH_SERVICES)] + command
    started = time.monotonic()
    with open(log_path, "w") as log:
        log.write("$ " + " ".join(command) + "\n")
        log.flush()
        process = subprocess.Popen(command, cwd=job.binary.parent, stdout=log, stderr=subprocess.STDOUT,
                                   start_new_session=True)
        status, cpu = reap_watching(process, timeout, log_path)
        timed_out = status is None
        if timed_out:
            # The program wrote through its own descriptor: this one writes after it.
            log.seek(0, os.SEEK_END)
            log.write(f"\n[runner] still running after {time.monotonic() - started:.0f} s: taken for hung; "
                      "the stacks of its test program follow\n")
            log.flush()
            write_stacks(process.pid, job.binary, log)
            # The whole process group: with-services stops its services on the way out.
            os.killpg(process.pid, 15)
            status, cpu = reap(process, 30)
            if status is None:
                os.killpg(process.pid, 9)
                status, cpu = reap(process, None)
            status = -1
    return status, timed_out, time.monotonic() - started, cpu


def reap_watching(process, timeout, log_path):
    """As `reap`, and also gives up once one case of the process has run CASE_TIMEOUT seconds (read
    from the process's log as it grows)."""
    deadline = None if timeout is None else time.monotonic() + timeout
    case_started, read = time.monotonic(), 0
    while True:
        left = None if deadline is None else deadline - time.monotonic()
        status, cpu = reap(process, 5 if left is None else max(0.0, min(5.0, left)))
        if status is not None:
            return status, cpu
        now = time.monotonic()
        try:
            with open(log_path, "rb") as log:
                log.seek(read)
                grown = log.read()
        except OSError:
            grown = b""
        # Only whole lines: a line being written is read again once it is done.
        whole = grown.rfind(b"\n") + 1
        read += whole
        if any(RUN_RE.match(line) for line in grown[:whole].decode(errors="replace").splitlines()):
            case_started = now
        if now - case_started >= CASE_TIMEOUT or (deadline is not None and now >= deadline):
            return None, 0.0


def write_stacks(group, binary, log):
    """Writes the stacks of every thread of the test program (`binary`) running in process group
    `group` to `log`, with gdb where the machine has it."""
    pids = []
    for entry in Path("/proc").iterdir():
        if not entry.name.isdigit():
            continue
        try:
            fields = (entry / "stat").read_text().rsplit(")", 1)[1].split()
            if int(fields[2]) == group and os.path.realpath(entry / "exe") == os.path.realpath(binary):
                pids.append(entry.name)
        except (OSError, IndexError, ValueError):
            continue
    for pid in pids:
        try:
            dump = subprocess.run(["gdb", "-p", pid, "-batch", "-nx", "-ex", "thread apply all bt 20"],
                                  stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True, timeout=120)
            log.write("".join(line + "\n" for line in dump.stdout.splitlines()
                              if line.startswith(("#", "Thread "))))
        except (OSError, subprocess.TimeoutExpired) as error:
            log.write(f"[runner] no stacks of {pid}: {error}\n")
        log.flush()


def reap(process, timeout):
    """Waits for the process to end, at most `timeout` seconds (None: as long as it takes). Returns
    its status (None while it still runs) and the processor seconds (user + system) it and the
    children it waited for took, so that a run can say which processes cost the machine most."""
    deadline = None if timeout is None else time.monotonic() + timeout
    pause = 0.01
    while True:
        pid, status, usage = os.wait4(process.pid, os.WNOHANG)
        if pid:
            process.returncode = os.waitstatus_to_exitcode(status)
            return process.returncode, usage.ru_utime + usage.ru_stime
        if deadline is not None and time.monotonic() >= deadline:
            return None, 0.0
        time.sleep(pause)
        pause = min(pause * 2, 0.25)


def parse_log(log_path):
    """Result per case ('OK', 'FAILED', 'SKIPPED', or 'CRASHED' for one that started and never
    ended), its time in seconds, the line range of each case's output, and the processor seconds
    the test program measured for it."""
    results, seconds, spans, measured, running = {}, {}, {}, {}, None
    lines = Path(log_path).read_text(errors="replace").splitlines()
    for number, line in enumerate(lines):
        run = RUN_RE.match(line)
        if run:
            running = run.group(1)
            spans[running] = [number, len(lines)]
            continue
        used = CASE_CPU_RE.match(line)
        if used and running is not None:
            measured[running] = float(used.group(1))
            continue
        end = END_RE.match(line)
        if end and end.group(2) == running:
            results[running] = end.group(1)
            seconds[running] = int(end.group(3)) / 1000.0
            spans[running][1] = number + 1
            running = None
    if running is not None:
        results[running] = "CRASHED"
    return results, seconds, spans, lines, measured


def case_cpu(cpu, seconds, measured):
    """The processor time of a process shared out over its cases: what the test program measured
    for each case, and the rest (its services, its start) by the time each case took; all of it by
    time for a case without a measure."""
    took = sum(seconds.values())
    if took <= 0:
        return {}
    mine = {case: measured[case] for case in seconds if case in measured}
    rest = max(0.0, cpu - sum(mine.values()))
    return {case: mine.get(case, 0.0) + rest * spent / took for case, spent in seconds.items()}


def excerpt(lines, span, limit=120):
    part = lines[span[0]:span[1]]
    if len(part) > limit:
        part = part[:20] + ["    [...]"] + part[-(limit - 20):]
    return "\n".join(part)


def seconds_by_case(*paths):
    """{case: seconds} from JSON files, a later file's values over an earlier's; a file missing or
    unreadable, or an entry of the wrong kind, is left out."""
    values = {}
    for path in paths:
        try:
            loaded = json.loads(path.read_text())
        except (OSError, ValueError):
            continue
        if isinstance(loaded, dict):
            values.update({case: float(seconds) for case, seconds in loaded.items()
                           if isinstance(case, str) and isinstance(seconds, (int, float))})
    return values


class Run:
    def __init__(self, build_dir, output_dir):
        self.build_dir = build_dir
        self.logs = output_dir / "test-logs"
        self.logs.mkdir(parents=True, exist_ok=True)
        for old in self.logs.glob("*.log"):
            old.unlink()
        self.kept_logs = output_dir / "test-failures"
        self.kept = {}  # log of this run -> its kept copy
        self.durations_path = output_dir / "test-durations.json"
        self.cpu_path = output_dir / "test-cpu.json"
        self.lists_path = output_dir / "test-lists.json"
        self.durations = seconds_by_case(SEED_DURATIONS, self.durations_path)
        # case -> processor seconds: its share of its process's, by the time it took
        self.cpu = seconds_by_case(SEED_CPU, self.cpu_path)
        self.seed = int(os.environ.get("QUORLIN_TEST_SEED") or random.randint(1, 99999))
        # The cores this process may run on (as `nproc` counts them): fewer than the machine has
        # under `taskset` or a container's CPU set.
        cores = len(os.sched_getaffinity(0)) or 2
        self.jobs = int(os.environ.get("QUORLIN_TEST_JOBS") or max(1, (cores * 3 + 2) // 4))
        self.x11_jobs = int(os.environ.get("QUORLIN_TEST_X11_JOBS") or max(1, self.jobs // 2))
        self.results = {}  # case -> final result
        self.failures = []  # (case, what, text)
        self.order_dependent = []  # (case, verdict, text): failed in its process, passed alone
        self.exit_faults = []  # (label, text): a process that failed after all its cases passed
        self.skipped_after_others = []  # cases that skipped themselves after other cases of their process
        self.ran_alone = []  # lines: what a case skipped after others did alone
        self.counter = 0
        self.lock = threading.Lock()
        self.started = time.monotonic()
        self.processes = []  # (label, start, end, CPU seconds): seconds since the run started
        # The tests' ffmpeg commands that only make a file from generated sources are served from
        # the files of earlier runs (scripts/test-tools/ffmpeg); the build folder keeps them.
        os.environ["PATH"] = f"{TEST_TOOLS}{os.pathsep}{os.environ.get('PATH', '')}"
        os.environ.setdefault("QUORLIN_FIXTURE_CACHE", str(build_dir / "test-fixture-cache"))

    def keep_log(self, log):
        """The path of a copy of a failing process's log that later runs leave in place."""
        if log in self.kept:
            return self.kept[log]
        try:
            self.kept_logs.mkdir(parents=True, exist_ok=True)
            target = self.kept_logs / f"{time.strftime('%Y%m%d-%H%M%S')}-seed{self.seed}-{Path(log).name}"
            shutil.copyfile(log, target)
            for old in sorted(self.kept_logs.glob("*.log"))[:-KEPT_FAILURE_LOGS]:
                old.unlink()
        except OSError:
            return log
        self.kept[log] = str(target)
        return self.kept[log]

    def log_path(self, name):
        with self.lock:
            self.counter += 1
            number = self.counter
        safe = re.sub(r"[^A-Za-z0-9_.-]+", "_", name)[:80]
        return self.logs / f"{number:03d}-{safe}.log"

    def execute(self, job, shuffle=True, alone=False):
        """Runs the job's cases; returns {case: (result, text of its output)}."""
        pending = list(job.cases)
        outcome = {}
        attempt = 0
        while pending:
            attempt += 1
            part = Job(job.binary, pending, job.x11, job.label)
            log_path = self.log_path(job.label + ("" if attempt == 1 else f"-rest{attempt}"))
            begun = time.monotonic() - self.started
            status, timed_out, took, cpu = run_process(part, part.filter(), shuffle, self.seed, log_path,
                                                       ALONE_TIMEOUT if alone else PROCESS_TIMEOUT)
            with self.lock:
                self.processes.append((part.label, begun, begun + took, cpu))
            results, seconds, spans, lines, measured = parse_log(log_path)
            with self.lock:
                self.durations.update(seconds)
                if not alone:
                    self.cpu.update(case_cpu(cpu, seconds, measured))
            for case in pending:
                if case in results:
                    result = results[case]
                    if result == "CRASHED" and timed_out:
                        result = "TIMED OUT"
                    outcome[case] = (result, excerpt(lines, spans[case]) if result not in ("OK", "SKIPPED") else "",
                                     str(log_path))
            rest = [c for c in pending if c not in results]
            ended = [c for c in pending if c in results]
            passed_all = all(results[c] in ("OK", "SKIPPED") for c in ended)
            # What the process wrote after its last case ended (its exit: the leak checker's report).
            after = lines[max((spans[c][1] for c in ended), default=0):]
            if status != 0 and ended and passed_all and not rest:
                # Every case passed, yet the process failed: a leak or sanitizer report at exit.
                tail = "\n".join(lines[-80:])
                if alone:
                    outcome[ended[0]] = ("FAILED AT EXIT", tail, str(log_path))
                else:
                    with self.lock:
                        self.exit_faults.append((f"{job.label} (log {log_path}): every case passed, the process "
                                                 "did not", tail))
            elif status != 0 and ended and passed_all and not alone:
                # The process ended or hung between two cases (in a suite's teardown, say): no case is
                # to blame, and the cases left run in a process of their own. Unsaid, the fault went
                # unseen.
                how = "hung" if timed_out else f"ended with status {status}"
                with self.lock:
                    self.exit_faults.append((f"{job.label} (log {log_path}): {how} between cases, {len(rest)} "
                                             "not started yet", "\n".join(lines[-80:])))
            elif not alone and not passed_all and not rest and any(SANITIZER_RE.search(line) for line in after):
                # A case failed, and the process reported a leak or a sanitizer finding at exit too:
                # the failed case may pass alone, the report must not go with it.
                tail = "\n".join(after[-80:])
                with self.lock:
                    self.exit_faults.append((f"{job.label} (log {log_path}): a sanitizer report at exit", tail))
            if not alone and ended:
                # A case that skipped itself after other cases of its process (a check an earlier case
                # made impossible in this process, as loaded plugins) runs once more alone: a skip by
                # order would leave its check unmade in every run of such an order.
                first = min(ended, key=lambda c: spans[c][0])
                with self.lock:
                    self.skipped_after_others += [c for c in ended if results[c] == "SKIPPED" and c != first]
            if not alone:
                passed = sum(1 for c in ended if results[c] in ("OK", "SKIPPED"))
                state = "PASS" if status == 0 else "FAIL"
                say(f"{state} {part.label}: {passed}/{len(ended)} cases passed in {took:.0f} s ({cpu:.0f} CPU-s)"
                    + (f", {len(rest)} not started yet" if rest else "") + (" (timed out)" if timed_out else ""))
            if not rest or not ended:
                # Nothing ran at all (a process that could not start): its cases fail.
                for case in rest:
                    outcome[case] = ("NOT RUN", "\n".join(lines[-40:]), str(log_path))
                break
            pending = rest
        return outcome

    def run_all(self, jobs, alone=False):
        """Runs the jobs, the X11 groups (each on services of its own) and the others side by side,
        longest first whatever their kind, so that the run does not end waiting for a long one
        started last. Without `alone`, records each case's result; with it, returns each job's one
        result."""
        outcomes = {}
        pending = sorted(jobs, key=lambda j: (not j.light, -j.estimate))
        # A case run again alone runs with nothing else beside it: what it shows is the case's own
        # behaviour, not the load of the others.
        unit_places, x11_places = (1, 1) if alone else (self.jobs, self.x11_jobs)
        places = 1 if alone else unit_places + x11_places
        # While offscreen processes wait to start, the X11 groups keep to their own places; once the
        # last one has started, a place that an offscreen process leaves goes to an X11 group still
        # waiting (before, the X11 groups waited for the last offscreen process to end, and a run
        # kept five of its sixteen places empty for 40 s while three long offscreen ones ran).
        # The processes whose cases wait on the clock run on places of their own beside the others:
        # they leave the machine to them, and on one of the others' places they held it back.
        light_places = 0 if alone else LIGHT_PLACES
        slots = threading.Condition()
        running = {"x11": 0, "unit": 0, "light": 0}

        def place_for(job):
            """The kind of place the job may start on now ("light", "x11", "unit"), None while none."""
            if job.light and running["light"] < light_places:
                return "light"
            if running["x11"] + running["unit"] >= places:
                return None
            if not job.x11:
                return "unit" if running["unit"] < unit_places else None
            units_waiting = any(not j.x11 and not j.light for j in pending)
            return "x11" if running["x11"] < (x11_places if units_waiting else places) else None

        def next_job():
            """The longest waiting job that has a place, and its place, once one has; None when none is
            left."""
            with slots:
                while pending:
                    for job in pending:
                        place = place_for(job)
                        if place is not None:
                            pending.remove(job)
                            running[place] += 1
                            return job, place
                    slots.wait()
                return None, None

        def worker():
            while True:
                job, place = next_job()
                if job is None:
                    return
                try:
                    outcome = self.execute(job, shuffle=not alone, alone=alone)
                finally:
                    with slots:
                        running[place] -= 1
                        slots.notify_all()
                with self.lock:
                    outcomes[id(job)] = outcome

        with concurrent.futures.ThreadPoolExecutor(places + light_places) as pool:
            for future in [pool.submit(worker) for _ in range(places + light_places)]:
                future.result()
        if alone:
            return [outcomes[id(j)][j.cases[0]] for j in jobs]
        for job in jobs:
            for case, (result, text, log) in outcomes[id(job)].items():
                self.results[case] = (job, result, text, log)
        return None

    def timing(self):
        """Where the run's time went: when the processes started and ended, the longest of them (no
        run ends before it), the processor time they took, and those that took most."""
        if not self.processes:
            return "Time: no process ran"
        first = min(start for _, start, _, _ in self.processes)
        end = max(stop for _, _, stop, _ in self.processes)
        cpu = sum(used for *_, used in self.processes)
        label, start, stop, _ = max(self.processes, key=lambda p: p[2] - p[1])
        costly = sorted(self.processes, key=lambda p: -p[3])[:5]
        return (f"Time: processes from {first:.0f} s to {end:.0f} s after the start, {cpu:.0f} CPU-s (user and "
                f"system); the longest, {label}, ran {stop - start:.0f} s from {start:.0f} s; most CPU: "
                + ", ".join(f"{name} {used:.0f}" for name, _, _, used in costly))

    def main(self, only):
        binaries = sorted(p for p in self.build_dir.rglob("*Tests")
                          if p.is_file() and os.access(p, os.X_OK) and "test-logs" not in p.parts)
        say(f"Test order: shuffled with seed {self.seed} (QUORLIN_TEST_SEED={self.seed} repeats it); "
            f"{self.jobs} offscreen processes and {self.x11_jobs} X11 groups at once")
        # The case lists of the last run, for executables not linked again since: listing costs each
        # sanitized executable seconds of start-up, before any case can start.
        try:
            known = json.loads(self.lists_path.read_text())
        except (OSError, ValueError):
            known = {}
        stamps = {binary: binary_stamp(binary) for binary in binaries}

        def cases_of(binary):
            entry = known.get(str(binary))
            if isinstance(entry, dict) and entry.get("stamp") == stamps[binary] and isinstance(entry.get("cases"), list):
                return entry["cases"]
            return list_cases(binary)

        with concurrent.futures.ThreadPoolExecutor(self.jobs) as pool:
            listed = dict(zip(binaries, pool.map(cases_of, binaries)))
        try:
            # Whole, under a temporary name first: a run stopped halfway leaves the old file or the new.
            partial = self.lists_path.with_name(self.lists_path.name + ".part")
            partial.write_text(json.dumps({str(b): {"stamp": stamps[b], "cases": c} for b, c in listed.items()}))
            partial.replace(self.lists_path)
        except OSError:
            pass
        chosen = {}
        for binary, cases in listed.items():
            ALL_CASES[binary] = cases
            if only:
                cases = [c for c in cases if matches(only, c)]
            chosen[binary] = ([c for c in cases if not is_x11(c)], [c for c in cases if is_x11(c)])

        planned = planning_durations(self.durations, [c for cases in listed.values() for c in cases])

        def target(x11, floor, places):
            default = DEFAULT_X11_SECONDS if x11 else DEFAULT_UNIT_SECONDS
            work = sum(planned.get(c, default) for pair in chosen.values() for c in pair[x11])
            return max(floor, work / (GROUPS_PER_PLACE * places))

        unit_target = target(False, UNIT_GROUP_SECONDS, self.jobs)
        x11_target = target(True, X11_GROUP_SECONDS, self.jobs + self.x11_jobs)
        jobs = []
        for binary, (unit, x11) in chosen.items():
            if unit:
                jobs += make_groups(binary, unit, False, planned, self.cpu, unit_target)
            if x11:
                jobs += make_groups(binary, x11, True, planned, self.cpu, x11_target)
        total = sum(len(j.cases) for j in jobs)
        say(f"{total} cases in {len(jobs)} processes")
        self.run_all(jobs)
        timing = self.timing()

        failed = [c for c, (_, r, _, _) in self.results.items() if r not in ("OK", "SKIPPED")]
        skipped = sorted({c for c in self.skipped_after_others if self.results.get(c, (None, ""))[1] == "SKIPPED"})
        if failed or skipped:
            say(f"\n{len(failed)} failed, {len(skipped)} skipped after other cases of their process; "
                "each runs once more alone:")
            retries = [Job(self.results[c][0].binary, [c], self.results[c][0].x11, c) for c in failed + skipped]
            for retry, (result, text, log) in zip(retries, self.run_all(retries, alone=True)):
                case = retry.cases[0]
                job, first, first_text, first_log = self.results[case]
                if first == "SKIPPED":
                    # Its result is what it does alone, where nothing before it can stop its check.
                    self.results[case] = (job, result, text, log)
                    if result not in ("OK", "SKIPPED"):
                        self.failures.append((case, f"FAILED {case}: skipped after other cases of its process "
                                              f"(seed {self.seed}), {result} alone (log {self.keep_log(log)})", text))
                    else:
                        self.ran_alone.append(f"RAN ALONE {case}: skipped after other cases of its process "
                                              f"(seed {self.seed}), {'passed' if result == 'OK' else 'skipped'} alone")
                    continue
                first_log = self.keep_log(first_log)
                if result in ("OK", "SKIPPED"):
                    verdict = (f"ORDER-DEPENDENT {case}: {first} after other cases of its process "
                               f"(seed {self.seed}, log {first_log}), passes alone")
                    if not STRICT_ORDER:
                        self.order_dependent.append((case, verdict, first_text))
                        continue
                else:
                    verdict = (f"FAILED {case}: {first} in its group (log {first_log}), {result} alone too "
                               f"(log {self.keep_log(log)})")
                self.failures.append((case, verdict, first_text))

        try:
            # When each process ran and what it cost, to see where a run's time went.
            timeline = self.durations_path.with_name("test-timeline.json")
            partial = timeline.with_name(timeline.name + ".part")
            partial.write_text(json.dumps([{"process": label, "start": round(start, 1), "end": round(end, 1),
                                            "cpu": round(cpu, 1)} for label, start, end, cpu in self.processes],
                                          indent=0))
            partial.replace(timeline)
        except OSError:
            pass
        for path, values in ((self.durations_path, self.durations), (self.cpu_path, self.cpu)):
            try:
                partial = path.with_name(path.name + ".part")
                partial.write_text(json.dumps({case: round(v, 3) for case, v in values.items()}, indent=0,
                                              sort_keys=True))
                partial.replace(path)
            except OSError:
                pass

        for case, verdict, text in sorted(self.order_dependent) + sorted(self.failures):
            say(f"\n===== {verdict}\n{text}")
        for label, text in self.exit_faults:
            say(f"\n===== FAILED AT EXIT {label}\n{text}")
        for line in self.ran_alone:
            say(line)
        for case, verdict, _ in sorted(self.order_dependent):
            say(verdict)
        if self.order_dependent:
            say(f"{len(self.order_dependent)} cases depend on the order of their process: each is a fault to "
                f"fix (QUORLIN_TEST_SEED={self.seed} repeats the order); they count as passed unless "
                f"QUORLIN_TEST_STRICT_ORDER=1")
        for case, verdict, _ in sorted(self.failures):
            say(verdict)
        for label, _ in self.exit_faults:
            say(f"FAILED AT EXIT {label}")
        say(timing)
        failed_count = len(self.failures) + len(self.exit_faults)
        say(f"Summary: {len(self.results) + len(self.exit_faults) - failed_count} passed, {failed_count} failed")
        return 1 if failed_count else 0


if __name__ == "__main__":
    if len(sys.argv) not in (2, 3):
        sys.exit(__doc__)
    build = Path(sys.argv[1]).resolve()
    output = Path(sys.argv[2]).resolve() if len(sys.argv) == 3 else build
    sys.exit(Run(build, output).main(os.environ.get("QUORLIN_TEST_FILTER", "")))
