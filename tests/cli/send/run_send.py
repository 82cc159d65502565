#!/usr/bin/env python3
"""One case of `quorvan-cli send` against a printer stand-in on loopback.

usage: run_send.py CLI WORKDIR CASE

The stand-in accepts connections one after another and records the bytes of
each; the case table below says what the settings file holds, which options
are given, and what must come out: exit status, standard output, standard
error, the blocks that arrived (one per connection), the settings file
afterwards and the lines of its journal (fendral.log).
"""
import datetime
import json
import os
import re
import shutil
import resource
import socket
import subprocess
import sys
import threading

NOW = "2025-03-05T09:07"
PELO_TEXT = {"mode": 1, "modelSet": True}
DONE_UPLOAD = re.compile(
    r"^ĐÃ NẠP XONG ✓  \([0-2]\d:[0-5]\d [0-3]\d/[01]\d/\d{4}\)  Bấm nút FEED trên máy in để lấy số\.\n$")
CONN_ERR = "Lỗi: không kết nối được 127.0.0.1:{port} – kiểm tra IP / cáp mạng\n"
# A journal line: the time, the job, the printer, the outcome, the duration.
STAMP = r"\d{4}-\d\d-\d\d \d\d:\d\d:\d\d \| "
SECONDS = r" \| \d+\.\d s"


class Sink:
    """Loopback listener; with close_after set, it stops listening after that
    many connections, so later ones are refused."""

    def __init__(self, close_after=None, on_block=None):
        self.listener = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
        self.listener.bind(("127.0.0.1", 0))
        self.listener.listen(8)
        self.port = self.listener.getsockname()[1]
        self.close_after = close_after
        # Called with the number of the block (from 0) once it has arrived,
        # before its connection is closed: the job is still running.
        self.on_block = on_block
        self.blocks = []
        self.thread = threading.Thread(target=self.loop, daemon=True)
        self.thread.start()

    def loop(self):
        while self.close_after is None or len(self.blocks) < self.close_after:
            try:
                conn, _ = self.listener.accept()
            except OSError:
                return
            data = b""
            with conn:
                while chunk := conn.recv(65536):
                    data += chunk
                if self.on_block:
                    self.on_block(len(self.blocks))
            self.blocks.append(data.hex())
        self.listener.close()

    def stop(self):
        try:
            self.listener.shutdown(socket.SHUT_RDWR)
        except OSError:
            pass
        self.listener.close()
        self.thread.join(5)
        return self.blocks


def tcp(settings, port):
    return dict(settings, connType="tcp", host="127.0.0.1", port=port)


def unused_port():
    s = socket.socket()
    s.bind(("127.0.0.1", 0))
    port = s.getsockname()[1]
    s.close()
    return port


# A loopback port that nothing listens on, for the cases that name one.
CLOSED = unused_port()


def edit_file(text):
    """A sink hook that writes text over the settings file (in the work
    folder) after the first block: an edit saved while the job runs."""
    def hook(block):
        if block == 0:
            with open("fendral.json", "w", encoding="utf-8") as f:
                f.write(text)
    return hook


# The settings file as another program saves it during the upload: another
# start number and QR code, in its own spacing and key order, with a key the
# settings do not know. Only the value of "lastUpload" may change.
EDITED = ('{"modelSet": true, "mode": 1, "connType": "tcp", "host": "127.0.0.1", "port": PORT,\n'
          '  "start": "042", "qr": "https://vi.example/đặt-lịch", "lastUpload": "", "note": [1, {"x": "}"}]}')


def expected_blocks(cli, cfg, job_flags):
    """The non-empty blocks of the job, from the steps command."""
    out = subprocess.run([cli, "steps", "--config", cfg, "--now", NOW] + job_flags,
                         capture_output=True, check=True, text=True).stdout
    return [line.split(" ", 1)[1] for line in out.splitlines() if line.split(" ", 1)[1]]


# name: settings (a function of the port), extra arguments, sink options,
# then what is expected. "blocks" may be a list of hex texts or "steps" (the
# job's own blocks); "stderr" a list of lines ({port} and {n} filled in) or a
# regex; "last_upload" the lastUpload value afterwards ("today" or None);
# "journal" the lines of fendral.log as regexes ({port} and {cfg_port}
# filled in; [] for no journal at all), "journal_folder" a folder standing
# where the journal would go.
CASES = {
    # Without a job flag send uploads, as steps does: never the switch-off.
    "upload_default": dict(
        settings=lambda p: tcp(PELO_TEXT, p), args=["--now", NOW],
        rc=0, stdout=DONE_UPLOAD, stderr_first="Đang nạp lên máy in… (máy in đang lưu, vui lòng chờ)",
        blocks="steps", last_upload="today",
        journal=[STAMP + r"nạp lên máy in \| 127\.0\.0\.1:{port} \| OK" + SECONDS]),
    "queue_off_sira": dict(
        settings=lambda p: tcp({"brand": 1, "modelSet": True}, p), args=["--queue-off"],
        rc=0, stdout="Đã tắt chế độ lấy số trên máy in.\n",
        stderr=["Đang tắt chế độ lấy số…", "bước 1/1: 4 byte → 127.0.0.1:{port}"],
        blocks=["1f1b160f"], journal=[STAMP + r"tắt chế độ lấy số \| 127\.0\.0\.1:{port} \| OK" + SECONDS]),
    # --no-journal: the job as ever, and no journal.
    "no_journal": dict(
        settings=lambda p: tcp({"brand": 1, "modelSet": True}, p), args=["--queue-off", "--no-journal"],
        rc=0, stdout="Đã tắt chế độ lấy số trên máy in.\n",
        stderr=["Đang tắt chế độ lấy số…", "bước 1/1: 4 byte → 127.0.0.1:{port}"],
        blocks=["1f1b160f"], journal=[]),
    # A journal that cannot be written is named and fails nothing.
    "journal_unwritable": dict(
        settings=lambda p: tcp(PELO_TEXT, p), args=["--upload", "--now", NOW], journal_folder=True,
        rc=0, stdout=DONE_UPLOAD, stderr_first="Đang nạp lên máy in… (máy in đang lưu, vui lòng chờ)",
        stderr_last=re.compile(r"^quorvan-cli send: không ghi được nhật ký .*fendral\.log\n$"),
        blocks="steps", last_upload="today"),
    # Switching the mode off needs no chosen model, as in the window.
    "queue_off_tuvo": dict(
        settings=lambda p: tcp({"brand": 2, "modelSet": False}, p), args=["--queue-off"],
        rc=0, stdout="Đã tắt chế độ lấy số trên máy in.\n",
        stderr=["Đang tắt chế độ lấy số…", "bước 1/1: 13 byte → 127.0.0.1:{port}"],
        blocks=["1f1b1f84010000000115111900"]),
    "upload_records_the_date": dict(
        settings=lambda p: tcp(PELO_TEXT, p), args=["--upload", "--now", NOW],
        rc=0, stdout=DONE_UPLOAD, stderr_first="Đang nạp lên máy in… (máy in đang lưu, vui lòng chờ)",
        blocks="steps", last_upload="today"),
    # What is saved in the settings file while the upload runs stays: only
    # lastUpload changes, byte for byte in place.
    "edits_during_send_kept": dict(
        settings=lambda p: tcp(PELO_TEXT, p), args=["--upload", "--now", NOW],
        sink=dict(on_block=lambda p: edit_file(EDITED.replace("PORT", str(p)))),
        rc=0, stdout=DONE_UPLOAD, stderr_first="Đang nạp lên máy in… (máy in đang lưu, vui lòng chờ)",
        blocks="steps", file_after=lambda p, today: EDITED.replace("PORT", str(p)).replace(
            '"lastUpload": ""', f'"lastUpload": "{today}"')),
    # A file damaged meanwhile is not saved over: the printer is programmed,
    # the date is not recorded, and the file is as it was left.
    "damaged_during_send_kept": dict(
        settings=lambda p: tcp(PELO_TEXT, p), args=["--upload", "--now", NOW],
        sink=dict(on_block=lambda p: edit_file('{"start": "042",')),
        rc=0, stdout=DONE_UPLOAD, blocks="steps",
        stderr_last=re.compile(r"^quorvan-cli send: cannot save the upload date to .*fendral\.json \(file cài đặt "
                               r".*fendral\.json hỏng .*\)\n$"),
        file_after=lambda p, today: '{"start": "042",'),
    # The result cannot be written: the job is done, but the status says
    # that its outcome was lost.
    "stdout_full": dict(
        settings=lambda p: tcp({"brand": 1}, p), args=["--queue-off"], stdout_to="/dev/full", rc=1, stdout="",
        stderr_last="quorvan-cli send: cannot write standard output (No space left on device)\n",
        blocks=["1f1b160f"]),
    # The system starts no thread (each would need a 64 GiB stack): the
    # printers are served one after the other, every line and the summary
    # are printed, and standard error says why it took longer.
    "threads_cannot_start": dict(
        settings=lambda p: tcp({"brand": 1}, p), extra_sinks=2,
        args=["--host", "127.0.0.1:{port}", "--host", "127.0.0.1:{port1}", "--host", "127.0.0.1:{port2}",
              "--queue-off"],
        limits={"RLIMIT_STACK": 64 << 30}, rc=0,
        stdout=re.compile(r"^(127\.0\.0\.1:\d+: Đã tắt chế độ lấy số trên máy in\.\n){3}"
                          r"3 printers programmed, 0 failed\n$"),
        stderr_last="quorvan-cli send: only 1 of 3 printers could be served at a time (no more threads)\n",
        blocks=["1f1b160f"]),
    "test_ticket": dict(
        settings=lambda p: tcp(PELO_TEXT, p), args=["--test", "--now", NOW],
        rc=0, stdout="Đã gửi lệnh in thử – kiểm tra phiếu in ra.\n", stderr_first="Đang in thử…",
        blocks="steps", last_upload=None),
    "kind_test": dict(
        settings=lambda p: tcp(dict(PELO_TEXT, brand=1), p), args=["--kind-test", "--now", NOW],
        rc=0, stdout="Đã gửi lệnh in thử – kiểm tra phiếu in ra.\n", stderr_first="Đang in thử…",
        blocks="steps"),
    # The printer goes away after the first block: the rest is not sent and
    # the upload is not recorded.
    "upload_fails_midway": dict(
        settings=lambda p: tcp(PELO_TEXT, p), args=["--upload", "--now", NOW], sink=dict(close_after=1),
        rc=1, stdout="", stderr_last=CONN_ERR, blocks="first step", last_upload=None,
        journal=[STAMP + r"nạp lên máy in \| 127\.0\.0\.1:{port} \| Lỗi: không kết nối được 127\.0\.0\.1:{port} – "
                 r"kiểm tra IP / cáp mạng" + SECONDS]),
    "refused": dict(
        settings=lambda p: tcp({"brand": 1}, unused_port()), args=["--queue-off"], rc=1, stdout="",
        stderr_last="Lỗi: không kết nối được 127.0.0.1:{cfg_port} – kiểm tra IP / cáp mạng\n", blocks=[],
        journal=[STAMP + r"tắt chế độ lấy số \| 127\.0\.0\.1:{cfg_port} \| Lỗi: không kết nối được "
                 r"127\.0\.0\.1:{cfg_port} – kiểm tra IP / cáp mạng" + SECONDS]),
    "spool_without_printer": dict(
        settings=lambda p: {"connType": "usb", "printer": "", "brand": 1}, args=["--queue-off"], rc=1, stdout="",
        stderr_last="Lỗi: chưa chọn máy in – cắm USB, cài driver rồi bấm \"Làm mới\"\n", blocks=[]),
    # The print queue's spooler (CUPS here) cannot be reached: the queue
    # cannot be opened. Never the machine's own spooler: CUPS_SERVER names a
    # closed loopback port.
    "print_queue_unreachable": dict(
        settings=lambda p: {"connType": "usb", "printer": "XP-80C", "brand": 1}, args=["--queue-off"], rc=1,
        stdout="", env=lambda: {"CUPS_SERVER": f"127.0.0.1:{unused_port()}"},
        stderr_first="Đang tắt chế độ lấy số…",
        stderr_last=re.compile(r'^Lỗi: không mở được máy in "XP-80C" \(.+\)\n$'), blocks=[],
        journal=[STAMP + r'tắt chế độ lấy số \| "XP-80C" \| Lỗi: không mở được máy in "XP-80C" \(.+\)' + SECONDS]),
    # --host takes the place of the file's link; the file keeps its own.
    "host_overrides_link": dict(
        settings=lambda p: tcp(PELO_TEXT, unused_port()), args=["--host", "127.0.0.1:{port}", "--now", NOW],
        rc=0, stdout=DONE_UPLOAD, stderr_first="Đang nạp lên máy in… (máy in đang lưu, vui lòng chờ)",
        blocks="steps", last_upload="today"),
    "host_port_from_file": dict(
        settings=lambda p: tcp({"brand": 1, "host": "192.0.2.1"}, p), args=["--host", "127.0.0.1", "--queue-off"],
        rc=0, stdout="Đã tắt chế độ lấy số trên máy in.\n",
        stderr=["Đang tắt chế độ lấy số…", "bước 1/1: 4 byte → 127.0.0.1:{port}"], blocks=["1f1b160f"]),
    "model_not_chosen": dict(
        settings=lambda p: tcp({"mode": 1, "modelSet": False}, p), args=["--upload", "--now", NOW], rc=1,
        stdout="", stderr_last="Lỗi: chưa chọn model máy in\n", blocks=[], last_upload=None,
        journal=[STAMP + r"nạp lên máy in \| 127\.0\.0\.1:{port} \| Lỗi: chưa chọn model máy in \| 0\.0 s"]),
    "build_error": dict(
        settings=lambda p: tcp({"mode": 1, "modelSet": True, "brand": 1, "queueIP": "255.255.255.255"}, p),
        args=["--upload", "--now", NOW], rc=1, stdout="", stderr_last=re.compile(r"^Lỗi: .+\n$"), blocks=[]),
    # Usage errors: status 2, nothing sent.
    "two_jobs": dict(
        settings=lambda p: tcp({"brand": 1}, p), args=["--upload", "--test"], rc=2, stdout="",
        stderr_last=re.compile("at most one"), blocks=[], journal=[]),
    "bad_now": dict(
        settings=lambda p: tcp(PELO_TEXT, p), args=["--upload", "--now", "05/03/2025"], rc=2, stdout="",
        stderr_last=re.compile("--now"), blocks=[]),
    "no_config": dict(
        settings=None, args=[], rc=2, stdout="", stderr_last=re.compile("--config FILE is required"), blocks=[]),
    "unreadable_config": dict(
        settings=None, args=["--config", "no-such-file.json"], rc=2, stdout="",
        stderr_last=re.compile("cannot read settings file no-such-file.json"), blocks=[]),
    # Two printers, one of them from a settings file that cannot be read: the
    # other is still sent to, and each gets its result line.
    "many_with_unreadable_file": dict(
        settings=lambda p: tcp({"brand": 1}, p), args=["--config", "no-such-file.json", "--queue-off"], rc=1,
        stdout=re.compile(r"^(?=(?:.*\n)*127\.0\.0\.1:\d+ \(.*fendral\.json\): Đã tắt chế độ lấy số trên máy in\.\n)"
                          r"(?=(?:.*\n)*no-such-file\.json: Lỗi: không đọc được tệp cài đặt no-such-file\.json\n)"
                          r"(?:.*\n){2}1 printers programmed, 1 failed\n$"),
        stderr_last=re.compile(r"^127\.0\.0\.1:\d+ \(.*fendral\.json\): bước 1/1: 4 byte\n$"), blocks=["1f1b160f"],
        journal=[STAMP + r"tắt chế độ lấy số \| 127\.0\.0\.1:{port} \| OK" + SECONDS], no_file_beside=True),
    # One journal line per printer, in the journal of the file they were
    # programmed from, in the order they finished.
    "journal_per_printer": dict(
        settings=lambda p: tcp({"brand": 1}, p),
        args=["--host", "127.0.0.1:{port}", "--host", f"127.0.0.1:{CLOSED}", "--queue-off"], rc=1,
        stdout=re.compile(r"1 printers programmed, 1 failed\n$"), blocks=["1f1b160f"],
        journal_any_order=[STAMP + r"tắt chế độ lấy số \| 127\.0\.0\.1:{port} \| OK" + SECONDS,
                           STAMP + r"tắt chế độ lấy số \| 127\.0\.0\.1:{closed} \| Lỗi: không kết nối được "
                           r"127\.0\.0\.1:{closed} – kiểm tra IP / cáp mạng" + SECONDS]),
    "bad_host": dict(
        settings=lambda p: tcp({"brand": 1}, p), args=["--host", "127.0.0.1:65536"], rc=2, stdout="",
        stderr_last=re.compile("--host wants ADDR or ADDR:PORT"), blocks=[]),
    "host_without_config": dict(
        settings=None, args=["--host", "127.0.0.1:{port}"], rc=2, stdout="",
        stderr_last=re.compile("--host needs --config FILE"), blocks=[]),
    "printer_twice": dict(
        settings=lambda p: tcp({"brand": 1}, p), args=["--host", "127.0.0.1:{port}", "--host", "127.0.0.1:{port}"],
        rc=2, stdout="", stderr_last=re.compile("printer 127.0.0.1:[0-9]+ is named twice"), blocks=[]),
    "bad_parallel": dict(
        settings=lambda p: tcp({"brand": 1}, p), args=["--parallel", "0"], rc=2, stdout="",
        stderr_last=re.compile("--parallel wants 1 to 64"), blocks=[]),
}


# One printer under another spelling of its address is the same printer:
# refused before anything is sent, whichever file each spelling comes with.
for spelling in ["127.1", "localhost", "2130706433", "0x7f.0.0.1", "127.000.000.001"]:
    CASES["one_printer_as_" + spelling.replace(".", "_")] = dict(
        settings=lambda p: tcp({"brand": 1}, p),
        args=["--host", "127.0.0.1:{port}", "--config", "kb.json", "--host", spelling + ":{port}", "--queue-off"],
        extra_files={"kb.json": lambda p: tcp({"brand": 2}, p)}, rc=2, stdout="",
        stderr_last=re.compile(r"^quorvan-cli send: printers 127\.0\.0\.1:(\d+) and " + re.escape(spelling) +
                               r":\1 are one printer \(127\.0\.0\.1:\1\): name it once \(see --help\)\n$"),
        blocks=[])


def check(what, got, want, **fill):
    if isinstance(want, re.Pattern):
        ok = want.search(got) is not None
    else:
        if fill:
            want = want.format(**fill)
        ok = got == want
    if not ok:
        raise AssertionError(f"{what}:\n  got  {got!r}\n  want {want!r}")


def main():
    cli, work, name = sys.argv[1:4]
    case = CASES[name]
    os.makedirs(work, exist_ok=True)
    os.chdir(work)
    sink_options = dict(case.get("sink", {}))
    sink = Sink(close_after=sink_options.get("close_after"))
    if "on_block" in sink_options:
        sink.on_block = sink_options["on_block"](sink.port)
    cfg = os.path.join(work, "fendral.json")
    log = os.path.join(work, "fendral.log")
    for old in (cfg, log, log + ".1", "no-such-file.log"):
        if os.path.isdir(old):
            shutil.rmtree(old)
        elif os.path.exists(old):
            os.remove(old)
    if case.get("journal_folder"):
        os.mkdir(log)
    extra = [Sink() for _ in range(case.get("extra_sinks", 0))]
    ports = {f"port{i + 1}": e.port for i, e in enumerate(extra)}
    args = [cli, "send"] + [a.format(port=sink.port, **ports) for a in case["args"]]
    settings = None
    if case["settings"]:
        settings = case["settings"](sink.port)
        with open(cfg, "w", encoding="utf-8") as f:
            json.dump(settings, f, ensure_ascii=False)
        args[2:2] = ["--config", cfg]
    for file_name, make in case.get("extra_files", {}).items():
        with open(file_name, "w", encoding="utf-8") as f:
            json.dump(make(sink.port), f, ensure_ascii=False)
    env = dict(os.environ, **case["env"]()) if "env" in case else None
    # The job's own blocks, from the file as it is before the job (a case
    # may change it while the job runs).
    job_blocks = None
    if case["blocks"] in ("steps", "first step"):
        job_blocks = expected_blocks(cli, cfg, [a for a in case["args"] if a in ("--test", "--kind-test")])
    limits = case.get("limits", {})

    def set_limits():
        for name, value in limits.items():
            resource.setrlimit(getattr(resource, name), (value, value))

    if "stdout_to" in case:
        with open(case["stdout_to"], "wb") as to:
            run = subprocess.run(args, stdout=to, stderr=subprocess.PIPE, timeout=60, env=env)
    else:
        run = subprocess.run(args, capture_output=True, timeout=60, env=env, preexec_fn=set_limits)
    blocks = sink.stop()
    extra_blocks = [e.stop() for e in extra]
    out, err = (run.stdout or b"").decode("utf-8"), run.stderr.decode("utf-8")
    fill = dict(port=sink.port, cfg_port=(settings or {}).get("port"))
    try:
        check("exit status", str(run.returncode), str(case["rc"]))
        check("standard output", out, case["stdout"])
        lines = err.splitlines(keepends=True)
        if "stderr" in case:
            check("standard error", err, "".join(l + "\n" for l in case["stderr"]), **fill)
        if "stderr_first" in case:
            check("first line of standard error", lines[0] if lines else "", case["stderr_first"] + "\n")
        if "stderr_last" in case:
            check("last line of standard error", lines[-1] if lines else "", case["stderr_last"], **fill)
        want = case["blocks"]
        if want in ("steps", "first step"):
            want = job_blocks
            if case["blocks"] == "first step":
                want = want[:1]
            else:
                # One progress line per block, each naming the block's size.
                progress = [l for l in lines if l.startswith("bước ")]
                check("progress lines", "".join(progress), "".join(
                    f"bước {i + 1}/{len(want)}: {len(b) // 2} byte → 127.0.0.1:{sink.port}\n"
                    for i, b in enumerate(want)))
        check("blocks received", "\n".join(blocks), "\n".join(want))
        check("blocks the other printers received", repr(extra_blocks), repr([want] * len(extra)))
        if "last_upload" in case:
            with open(cfg, encoding="utf-8") as f:
                saved = json.load(f)
            today = datetime.date.today().isoformat()
            want_date = today if case["last_upload"] == "today" else (settings.get("lastUpload") or "")
            check("lastUpload in the settings file", saved.get("lastUpload", ""), want_date)
            check("port in the settings file", str(saved.get("port")), str(settings["port"]))
        if "journal" in case:
            got = None
            if os.path.isfile(log):
                with open(log, encoding="utf-8") as f:
                    got = f.read()
            if not case["journal"]:
                check("journal", repr(got), repr(None))
            else:
                want = "".join(l.replace("{port}", str(fill["port"])).replace("{cfg_port}", str(fill["cfg_port"])) + "\n"
                               for l in case["journal"])
                check("journal", got or "", re.compile("^" + want + "$"))
        if "journal_any_order" in case:
            with open(log, encoding="utf-8") as f:
                got = sorted(f.read().splitlines())
            want = [l.replace("{port}", str(fill["port"])).replace("{closed}", str(CLOSED))
                    for l in case["journal_any_order"]]
            check("journal lines", str(len(got)), str(len(want)))
            for pattern in want:
                check("a journal line", "\n".join(got) + "\n", re.compile("^" + pattern + "$", re.M))
        if case.get("no_file_beside"):
            check("journal of an unreadable settings file", str(os.path.exists("no-such-file.log")), "False")
        if "file_after" in case:
            with open(cfg, encoding="utf-8") as f:
                check("the settings file afterwards", f.read(),
                      case["file_after"](sink.port, datetime.date.today().isoformat()))
    except AssertionError as e:
        print(f"case {name} failed: {e}\n--- status {run.returncode}\n--- stdout\n{out}--- stderr\n{err}"
              f"--- blocks\n{blocks}", file=sys.stderr)
        return 1
    print(f"case {name} passed")
    return 0


if __name__ == "__main__":
    sys.exit(main())
