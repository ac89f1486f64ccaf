#!/usr/bin/python3
"""The waybar modules that the README gives for selvara-status, as the
README writes them, and what each must show, for the Wayland desktop tests.

    readme_modules.py bars README one|two   waybar's configuration: a bar at
                                            the top with the README's modules
                                            (in its order) and the tray; with
                                            "two", a bar at the bottom with a
                                            reference module for each
    readme_modules.py expected README NAME  the label module NAME must show
                                            now: its format with "{}" the
                                            "text" of selvara-status --json
                                            and "{icon}" the entry of its
                                            format-icons for "alt"
    readme_modules.py check-icons README STATUS
                                            every "alt" that STATUS gives over
                                            a lunation (every 3 hours from
                                            2024-01-01) has an entry in every
                                            module's format-icons

The README's modules are the members named "custom/..." of its json code
blocks, each block read as the inside of one object. A format with a field
other than "{}" and "{icon}" is refused, so that a module the README gains
is not taken for shown when this does not know how to check it.
"""
import datetime
import json
import re
import subprocess
import sys

REFERENCE = "custom/expected-%d"


def fail(message):
    print(message, file=sys.stderr)
    sys.exit(1)


def readme_modules(path):
    text = open(path, encoding="utf-8").read()
    modules = {}
    for block in re.findall(r"```json\n(.*?)```", text, re.S):
        try:
            members = json.loads("{" + block + "}")
        except ValueError as error:
            fail("a json block of the README does not read as an object's members: %s" % error)
        for name, config in members.items():
            if name.startswith("custom/"):
                modules[name] = config
    if not modules:
        fail("the README gives no custom module")
    for name, config in modules.items():
        fields = set(re.findall(r"\{[^}]*\}", config.get("format", "{}"))) - {"{}", "{icon}"}
        if fields:
            fail("module %s: fields %s of its format are not checked here" % (name, sorted(fields)))
    return modules


def bars(path, count):
    modules = readme_modules(path)
    top = {"name": "readme", "layer": "top", "position": "top", "height": 30,
           "modules-left": list(modules), "modules-right": ["tray"], "tray": {"icon-size": 22}}
    top.update(modules)
    if count == "one":
        return top
    bottom = {"name": "expected", "layer": "top", "position": "bottom", "height": 30, "modules-left": []}
    for index, name in enumerate(modules):
        reference = REFERENCE % index
        bottom["modules-left"].append(reference)
        bottom[reference] = {"exec": "selvara-expected %s" % name, "interval": 60}
    return [top, bottom]


def expected(path, name):
    config = readme_modules(path)[name]
    report = json.loads(subprocess.run(["selvara-status", "--json"], check=True, capture_output=True,
                                       text=True).stdout)
    label = config.get("format", "{}")
    if "{icon}" in label:
        icons = config.get("format-icons", {})
        if report["alt"] not in icons:
            fail("module %s: no icon for alt %r" % (name, report["alt"]))
        label = label.replace("{icon}", icons[report["alt"]])
    return label.replace("{}", report["text"])


def check_icons(path, status):
    with_icons = {name: config["format-icons"] for name, config in readme_modules(path).items()
                  if isinstance(config.get("format-icons"), dict)}
    start = datetime.datetime(2024, 1, 1, tzinfo=datetime.timezone.utc)
    seen = set()
    for step in range(8 * 30):
        at = (start + datetime.timedelta(hours=3 * step)).strftime("%Y-%m-%dT%H:%MZ")
        report = subprocess.run([status, "--json", "--at", at], check=True, capture_output=True, text=True)
        seen.add(json.loads(report.stdout)["alt"])
    missing = ["%s: %s" % (name, alt) for name, icons in with_icons.items() for alt in sorted(seen - set(icons))]
    if missing:
        fail("alt values with no entry in format-icons: " + ", ".join(missing))
    print("alt values over a lunation: %s" % ", ".join(sorted(seen)))


def main(argv):
    if len(argv) == 4 and argv[1] == "bars":
        print(json.dumps(bars(argv[2], argv[3]), ensure_ascii=False, indent=1))
    elif len(argv) == 4 and argv[1] == "expected":
        print(expected(argv[2], argv[3]))
    elif len(argv) == 4 and argv[1] == "check-icons":
        check_icons(argv[2], argv[3])
    else:
        fail(__doc__)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
