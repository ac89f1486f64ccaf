#!/usr/bin/env python3
"""calls.py, the shell tests' reader of the record of calls, on a small
record in the program's form: a result that comes after the calls made
meanwhile, the constants of the headers (a negative one among them), texts
that look like constants, a text with line breaks, an argument called name,
--from, and a last line still being written."""
import subprocess
import sys
import tempfile
from pathlib import Path

reader = Path(__file__).resolve().parent / "calls.py"
RECORD = r"""{"at":0,"call":0,"name":"MessageBoxA","args":{"owner":0,"text":"Harlsend 55.03N 1.25W","caption":"Location","type":0}}
{"at":10,"call":1,"name":"PostMessageA","args":{"window":256,"message":1024,"wParam":1,"lParam":516}}
{"at":10,"call":1,"result":1}
{"at":900,"call":0,"result":1}
{"at":900,"call":2,"name":"CreateWindowExA","args":{"exStyle":0,"className":"Selvara 2004","x":-2147483648,"param":null}}
{"at":900,"call":3,"name":"Shell_NotifyIconA","args":{"action":"NIM_ADD","window":256,"tip":"Selvara 2004"}}
{"at":901,"call":4,"name":"LoadIconA","args":{"name":"PHASE13"}}
{"at":950,"call":5,"name":"MessageBoxA","args":{"owner":256,"text":"Selvara 2004, version 0.2.0\nThe Moon's phase","caption":"About Selvara 2004","type":0}}
{"at":990,"call":6,"name":"PostMessageA","args":{"window":256,"message":273,"wParam":255,"lParam":0}}
{"at":991,"call":7,"name":"PostMessa"""

CASES = [
    # (arguments, status, output)
    (["size"], 0, "7\n"),
    (["values", "MessageBoxA", "caption,result,at"], 0, "Location\t1\t0\nAbout Selvara 2004\tnull\t950\n"),
    (["has", "PostMessageA", "message=WM_COMMAND", "wParam=ExitCommand", "lParam=0"], 0, ""),
    (["has", "PostMessageA", "message=WM_COMMAND", "wParam=AboutCommand"], 1, ""),
    (["count", "PostMessageA", "message=WM_USER", "lParam=WM_RBUTTONDOWN"], 0, "1\n"),
    (["has", "CreateWindowExA", "x=CW_USEDEFAULT", "param=null"], 0, ""),
    (["has", "Shell_NotifyIconA", "action=NIM_ADD"], 0, ""),  # the text, not the constant 0
    (["has", "Shell_NotifyIconA", "action=0"], 1, ""),
    (["has", "Shell_NotifyIconA", "window=NIM_ADD"], 1, ""),  # the constant 0, not the text
    (["has", "MessageBoxA", "text~Selvara 2004, version .*\\nThe Moon.s phase"], 0, ""),
    (["has", "MessageBoxA", "text~version"], 1, ""),  # the whole text must match
    (["values", "LoadIconA", "name", "name~PHASE[0-9]+"], 0, "PHASE13\n"),
    (["count", "MessageBoxA|PostMessageA", "owner=256"], 0, "1\n"),
    (["--from", "5", "count", "MessageBoxA|PostMessageA"], 0, "2\n"),
    (["has", "PostMessageA", "nosuch=1"], 1, ""),
]

failures = []
with tempfile.TemporaryDirectory() as folder:
    record = Path(folder) / "calls.jsonl"
    record.write_text(RECORD, encoding="utf-8")
    runs = [(args, status, out, str(record)) for args, status, out in CASES]
    runs.append((["count", "ExitProcess"], 0, "0\n", str(Path(folder) / "not-yet")))
    for args, status, out, path in runs:
        got = subprocess.run([sys.executable, str(reader), path, *args], capture_output=True, text=True)
        if (got.returncode, got.stdout) != (status, out):
            failures.append(f"{args}: status {got.returncode}, output {got.stdout!r} {got.stderr!r}; "
                            f"want {status}, {out!r}")

for failure in failures:
    print("FAIL:", failure)
sys.exit(1 if failures else 0)
