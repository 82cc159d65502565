#!/usr/bin/env python3
"""End-to-end cases of a site: many printers programmed at once, and printers
reached through a real print spooler. Everything runs on loopback with free
ports chosen at run time:

- several quorvan-printer processes programmed by one `quorvan-cli send`;
- a CUPS scheduler of the test's own (cupsd from Debian's cups-daemon, in
  the case's folder, never the machine's spooler) with a raw queue whose
  device is socket://127.0.0.1:PORT of a quorvan-printer: quorvan-cli sends
  through the queue, FEED is pressed, the slips and the spooled jobs are
  checked. The same with the Windows quorvan-cli.exe under Wine, whose
  spooler hands its print queues to CUPS.

usage: run_site.py PRINTER CLI WORKDIR CASE [WINE_RUN]
  With WINE_RUN (cmake/wine-run.sh), PRINTER and CLI are Windows programs run
  through it.
exit status: 0 passed, 1 failed.
"""
import json
import os
import re
import shutil
import signal
import socket
import subprocess
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from run_e2e import LINES, NOW, Printer, expect, expect_in_order, expect_numbers, pelo_text_lines  # noqa: E402

DONE = re.compile(r"ĐÃ NẠP XONG ✓  \([0-2]\d:[0-5]\d [0-3]\d/[01]\d/\d{4}\)  Bấm nút FEED trên máy in để lấy số\.")
REFUSED = "Lỗi: không kết nối được 127.0.0.1:{port} – kiểm tra IP / cáp mạng"
# Every wait below is bounded: the scheduler's start and stop, and each command.
SERVER_START_S = 30
COMMAND_S = 180


class SitePrinter(Printer):
    """The virtual printer of the LAN cases; the Windows one names its slips
    with backslashes, which Python on Linux does not take as separators."""

    def command(self, *args):
        return super().command(*args).replace("\\", "/")


def free_port():
    s = socket.socket()
    s.bind(("127.0.0.1", 0))
    port = s.getsockname()[1]
    s.close()
    return port


class Site:
    def __init__(self, printer_exe, cli, work, wine_run):
        self.wrap = [wine_run] if wine_run else []
        self.cli, self.work = cli, work
        self.printer_exe = printer_exe
        if wine_run:
            # Printer's callers run its path directly: a wrapper puts Wine in front.
            self.printer_exe = os.path.join(work, "quorvan-printer")
            with open(self.printer_exe, "w") as f:
                f.write(f'#!/bin/sh\nexec "{wine_run}" "{printer_exe}" "$@"\n')
            os.chmod(self.printer_exe, 0o755)
        self.env = dict(os.environ)

    def printer(self, name):
        folder = os.path.join(self.work, name)
        os.makedirs(folder, exist_ok=True)
        return SitePrinter(self.printer_exe, folder)

    def path(self, p):
        """A path as the programs see it (Wine: drive Z: is the root)."""
        return "Z:" + p.replace("/", "\\") if self.wrap else p

    def settings(self, name, **fields):
        s = dict(connType="tcp", host="127.0.0.1", port=9, paper=576, modelSet=True, dateMode=1, start="007",
                 qr="", sep=True, numMethod=0, numW=3, numH=3, brand=0, mode=1, kind=0,
                 lines=[dict(l, font="Arial", italic=False, align=1) for l in LINES], version=4)
        s.update(fields)
        path = os.path.join(self.work, name)
        with open(path, "w", encoding="utf-8") as f:
            json.dump(s, f, ensure_ascii=False)
        return path

    def run_cli(self, *args):
        return subprocess.run(self.wrap + [self.cli, *args], capture_output=True, timeout=COMMAND_S, env=self.env,
                              encoding="utf-8", errors="replace")


def saved_date(path):
    with open(path, encoding="utf-8") as f:
        return json.load(f).get("lastUpload", "")


# --- many printers -----------------------------------------------------------


def three_printers(site):
    """Three printers from one settings file, one of them stopped: the other
    two are programmed and print on FEED, the stopped one is reported, the
    summary counts both, and the upload (the job without a flag) is not
    recorded as done for the file."""
    cfg = site.settings("site.json")
    with site.printer("p1") as p1, site.printer("p2") as p2, site.printer("p3") as p3:
        p3.stop()
        run = site.run_cli("send", "--config", site.path(cfg), "--now", NOW,
                           *[a for p in (p1, p2, p3) for a in ("--host", f"127.0.0.1:{p.port}")])
        lines = run.stdout.splitlines()
        expect("exit status 1", run.returncode == 1, run.stdout + run.stderr)
        expect("one result line per printer and the summary", len(lines) == 4, lines)
        expect("the summary", lines[-1] == "2 printers programmed, 1 failed", lines)
        results = dict(l.split(": ", 1) for l in lines[:-1])
        for p in (p1, p2):
            expect(f"printer {p.port} programmed", DONE.fullmatch(results.get(f"127.0.0.1:{p.port}", "")), results)
        expect("the stopped printer reported", results.get(f"127.0.0.1:{p3.port}") == REFUSED.format(port=p3.port),
               results)
        for p in (p1, p2):
            slips = p.feed(2)
            expect_numbers(slips, "007")
            for s in slips:
                expect_in_order(s, pelo_text_lines(0, s["number"]))
            p.stop()
    expect("no upload date recorded while a printer failed", saved_date(cfg) == "", saved_date(cfg))


def two_files(site):
    """Two settings files, each on its own link: both printers get their own
    ticket (a test print), the result lines name the files, exit 0. The same
    printer named twice is refused before anything is sent."""
    with site.printer("a") as pa, site.printer("b") as pb:
        a = site.settings("a.json", port=pa.port, start="041")
        b = site.settings("b.json", port=pb.port, start="205")
        run = site.run_cli("send", "--config", site.path(a), "--config", site.path(b), "--test", "--now", NOW)
        expect("exit status 0", run.returncode == 0, run.stdout + run.stderr)
        lines = run.stdout.splitlines()
        expect("the summary", lines[-1:] == ["2 printers programmed, 0 failed"], lines)
        want = {f"127.0.0.1:{pa.port} ({site.path(a)})", f"127.0.0.1:{pb.port} ({site.path(b)})"}
        expect("the files named", {l.split(": ", 1)[0] for l in lines[:-1]} == want, lines)
        for p, number in ((pa, "041"), (pb, "205")):
            slips = p.slips()
            expect(f"one test ticket on {p.port}", len(slips) == 1 and number in slips[0]["text"],
                   [s["text"] for s in slips])
        # Another design for the first printer: two jobs at once would mix on it.
        c = site.settings("c.json", port=pa.port, start="900")
        twice = site.run_cli("send", "--config", site.path(a), "--config", site.path(c), "--test")
        expect("the same printer twice is a usage error", twice.returncode == 2 and "named twice" in twice.stderr,
               twice.stderr)
        expect("and nothing was sent", len(pa.slips()) == 1)
        pa.stop()
        pb.stop()


# --- a CUPS scheduler of the test's own ---------------------------------------


class Cupsd:
    """cupsd in the case's folder on a free loopback port: started and
    stopped by the case, bounded in time, torn down whatever happens."""

    def __init__(self, work):
        self.root = os.path.join(work, "cups")
        self.port = free_port()
        self.server = f"127.0.0.1:{self.port}"
        for d in ("spool", "tmp", "cache", "state", "log"):
            os.makedirs(os.path.join(self.root, d), exist_ok=True)
        with open(os.path.join(self.root, "cupsd.conf"), "w") as f:
            f.write(f"""Listen {self.server}
Browsing No
WebInterface No
LogLevel warn
PreserveJobFiles Yes
PreserveJobHistory Yes
DirtyCleanInterval 0
DefaultAuthType None
<Location />
  Order allow,deny
  Allow from 127.0.0.1
</Location>
<Policy default>
  <Limit All>
    Order allow,deny
    Allow from 127.0.0.1
  </Limit>
</Policy>
""")
        files = [f"ServerRoot {self.root}", f"RequestRoot {self.root}/spool", f"TempDir {self.root}/tmp",
                 f"CacheDir {self.root}/cache", f"StateDir {self.root}/state", f"ErrorLog {self.root}/log/error_log",
                 f"AccessLog {self.root}/log/access_log", f"PageLog {self.root}/log/page_log",
                 "FileDevice No", "Sandboxing Relaxed"]
        if os.getuid() != 0:
            # Without root the scheduler cannot change user: it runs the
            # backends as the user who started it.
            import grp
            import pwd
            files += [f"User {pwd.getpwuid(os.getuid()).pw_name}", f"Group {grp.getgrgid(os.getgid()).gr_name}"]
        with open(os.path.join(self.root, "cups-files.conf"), "w") as f:
            f.write("\n".join(files) + "\n")
        self.env = dict(os.environ, CUPS_SERVER=self.server)
        self.log = open(os.path.join(self.root, "log", "cupsd.out"), "w")
        self.proc = subprocess.Popen(["cupsd", "-f", "-c", os.path.join(self.root, "cupsd.conf"),
                                      "-s", os.path.join(self.root, "cups-files.conf")],
                                     stdout=self.log, stderr=subprocess.STDOUT, env=self.env)
        deadline = time.monotonic() + SERVER_START_S
        while self.lp("lpstat", "-r", check=False).stdout.strip() != "scheduler is running":
            if self.proc.poll() is not None or time.monotonic() > deadline:
                self.stop()
                raise AssertionError("cupsd did not start:\n" + self.errors())
            time.sleep(0.1)

    def lp(self, tool, *args, check=True):
        run = subprocess.run([tool, "-h", self.server, *args], capture_output=True, text=True, timeout=60,
                             env=self.env)
        if check and run.returncode != 0:
            raise AssertionError(f"{tool} {' '.join(args)}: {run.stdout}{run.stderr}")
        return run

    def add_raw_queue(self, name, port):
        self.lp("lpadmin", "-p", name, "-E", "-v", f"socket://127.0.0.1:{port}")

    def wait_idle(self, seconds=60):
        """Until every job has left the queues (the printer has it all)."""
        deadline = time.monotonic() + seconds
        while self.lp("lpstat", "-o").stdout.strip():
            if time.monotonic() > deadline:
                raise AssertionError("jobs stuck in the queue:\n" + self.lp("lpstat", "-o", "-l").stdout)
            time.sleep(0.2)

    def jobs(self, count, seconds=15):
        """The spooled jobs in order: (job name, document format, data).
        The scheduler writes a job's control file some time after the job
        has left the queue (its dirty-file timer), so this waits until
        `count` jobs have one or the time is up, then reads what is there."""
        spool = os.path.join(self.root, "spool")
        deadline = time.monotonic() + seconds
        while True:
            controls = sorted(n for n in os.listdir(spool) if re.fullmatch(r"c\d+", n))
            if len(controls) >= count or time.monotonic() > deadline:
                break
            time.sleep(0.1)
        out = []
        for name in controls:
            control = open(os.path.join(spool, name), "rb").read()
            data = open(os.path.join(spool, "d" + name[1:] + "-001"), "rb").read()
            out.append((ipp_text(control, b"job-name"), ipp_text(control, b"document-format"), data))
        return out

    def errors(self):
        path = os.path.join(self.root, "log", "error_log")
        return open(path, errors="replace").read() if os.path.exists(path) else ""

    def stop(self):
        if self.proc.poll() is None:
            self.proc.send_signal(signal.SIGTERM)
            try:
                self.proc.wait(timeout=15)
            except subprocess.TimeoutExpired:
                self.proc.kill()
                self.proc.wait()
        self.log.close()

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.stop()


def ipp_text(control, name):
    """A text attribute of a job's control file (IPP encoding: name length,
    name, value length, value); its last value, the one the job ended with."""
    at = control.rfind(len(name).to_bytes(2, "big") + name)
    if at < 0:
        return None
    at += 2 + len(name)
    n = int.from_bytes(control[at:at + 2], "big")
    return control[at + 2:at + 2 + n].decode("utf-8", "replace")


def job_blocks(site, cfg, *job):
    """The non-empty blocks of a job, from the steps command."""
    run = site.run_cli("steps", "--config", site.path(cfg), "--now", NOW, *job)
    expect("quorvan-cli steps", run.returncode == 0, run.stderr)
    return [bytes.fromhex(l.split(" ", 1)[1]) for l in run.stdout.splitlines() if l.split(" ", 1)[1]]


def through_queue(site):
    """A printer behind a CUPS raw queue: listed by `printers`, programmed
    through the queue (one raw job named "So thu tu" per block, every byte
    as built), numbering on FEED; a test print through it too."""
    queue = "Quorvan-Queue"
    with Cupsd(site.work) as cups, site.printer("usb") as p:
        site.env = cups.env
        cups.add_raw_queue(queue, p.port)
        listed = site.run_cli("printers")
        expect("the queue is listed", queue in listed.stdout.splitlines(), listed.stdout + listed.stderr)

        cfg = site.settings("queue.json", connType="spool", printer=queue)
        run = site.run_cli("send", "--config", site.path(cfg), "--now", NOW)
        expect("send through the queue", run.returncode == 0 and DONE.fullmatch(run.stdout.strip()),
               run.stdout + run.stderr)
        cups.wait_idle()
        blocks = job_blocks(site, cfg)
        jobs = cups.jobs(len(blocks))
        expect("one job per block", len(jobs) == len(blocks), (len(jobs), len(blocks)))
        for i, ((name, fmt, data), block) in enumerate(zip(jobs, blocks), 1):
            expect(f"job {i} named as on Windows", name == "So thu tu", name)
            # Wine's spooler hands the job over without a format: CUPS types
            # it, and a raw queue passes it on as it is.
            raw = ("application/vnd.cups-raw", "application/octet-stream") if site.wrap else ("application/vnd.cups-raw",)
            expect(f"job {i} sent raw", fmt in raw, fmt)
            expect(f"job {i} holds the block unchanged", data == block, f"{len(data)} bytes, want {len(block)}")
        slips = p.feed(2)
        expect_numbers(slips, "007")
        for s in slips:
            expect_in_order(s, pelo_text_lines(0, s["number"]))
        p.stop()


def queue_errors(site):
    """The print-queue messages: a queue that does not exist and a scheduler
    that cannot be reached fail at the opening, a queue that refuses jobs at
    the start of the document; nothing is printed."""
    with Cupsd(site.work) as cups, site.printer("usb") as p:
        site.env = cups.env
        cups.add_raw_queue("Closed", p.port)
        cups.lp("cupsreject", "Closed")
        cases = [
            ("Missing", cups.env, r'Lỗi: không mở được máy in "Missing" \(.+\)'),
            ("Closed", cups.env, r"Lỗi: máy in báo lỗi khi bắt đầu in \(.+\)"),
            ("Closed", dict(cups.env, CUPS_SERVER=f"127.0.0.1:{free_port()}"),
             r'Lỗi: không mở được máy in "Closed" \(.+\)'),
        ]
        for queue, env, want in cases:
            site.env = env
            cfg = site.settings("queue.json", connType="spool", printer=queue, brand=1)
            run = site.run_cli("send", "--config", site.path(cfg), "--queue-off")
            last = run.stderr.strip().splitlines()[-1:] or [""]
            expect(f"queue {queue} via {env['CUPS_SERVER']}", run.returncode == 1 and re.fullmatch(want, last[0]),
                   run.stdout + run.stderr)
        expect("nothing printed", p.slips() == [])
        p.stop()


CASES = {
    "site_three_printers": three_printers,
    "site_two_files": two_files,
    "cups_queue": through_queue,
    "cups_errors": queue_errors,
    "wine_cups_queue": through_queue,
}


def main():
    printer_exe, cli, work, name = sys.argv[1:5]
    wine_run = sys.argv[5] if len(sys.argv) > 5 else None
    shutil.rmtree(work, ignore_errors=True)
    os.makedirs(work)
    try:
        CASES[name](Site(printer_exe, cli, work, wine_run))
    except AssertionError as e:
        print(f"FAILED {name}: {e}")
        for root, _, files in os.walk(work):
            for f in files:
                if f in ("printer.log", "error_log"):
                    print(f"--- {os.path.join(root, f)}\n" + open(os.path.join(root, f), errors="replace").read())
        return 1
    print(f"passed {name}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
