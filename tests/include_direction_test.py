"""The direction of the includes between the libraries, beside the link
tests that check the same for the built programs: every project header a
file of the folder on the left includes lies in one of the folders on the
right.

  astro/             astro/, platform/runtime/
  report/core/       report/core/, astro/, platform/runtime/  (not the cycle)
  platform/runtime/  platform/runtime/                        (not the desktop core)

Every C++ file under those folders is read, so files added later are
covered. Run: python3 tests/include_direction_test.py [SOURCE-ROOT]
"""

import os
import re
import sys

ALLOWED = {
    'astro/': ('astro/', 'platform/runtime/'),
    'report/core/': ('report/core/', 'astro/', 'platform/runtime/'),
    'platform/runtime/': ('platform/runtime/',),
}

INCLUDE = re.compile(r'^\s*#\s*include\s*[<"]([^>"]+)[>"]')


def project_folders(root):
    return {name + '/' for name in os.listdir(root) if os.path.isdir(os.path.join(root, name))}


def sources(root, folder):
    for directory, _, names in os.walk(os.path.join(root, folder)):
        for name in sorted(names):
            if name.endswith(('.cpp', '.h', '.cc', '.hpp')):
                yield os.path.relpath(os.path.join(directory, name), root).replace(os.sep, '/')


def wrong_includes(root):
    """(file, line number, included path) of every include against the table."""
    tops = project_folders(root)
    found = []
    for folder, allowed in ALLOWED.items():
        for path in sources(root, folder):
            with open(os.path.join(root, path), encoding='utf-8') as f:
                for number, line in enumerate(f, 1):
                    m = INCLUDE.match(line)
                    if not m:
                        continue
                    included = m.group(1)
                    if included.startswith('.'):
                        included = os.path.normpath(os.path.join(os.path.dirname(path), included)).replace(os.sep, '/')
                    # A system or library header, or one beside the file.
                    if '/' not in included or included.split('/')[0] + '/' not in tops:
                        continue
                    if not included.startswith(allowed):
                        found.append((path, number, included))
    return found


def main():
    root = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(os.path.abspath(__file__)), '..')
    checked = sum(1 for folder in ALLOWED for _ in sources(root, folder))
    if checked == 0:
        print('FAIL: no C++ file under %s' % ', '.join(ALLOWED))
        return 1
    found = wrong_includes(root)
    for path, number, included in found:
        folder = next(f for f in ALLOWED if path.startswith(f))
        print('FAIL: %s:%d includes %s; %s may include only %s' %
              (path, number, included, folder, ', '.join(ALLOWED[folder])))
    print('include directions: %d files checked, %d includes against the table' % (checked, len(found)))
    return 1 if found else 0


if __name__ == '__main__':
    sys.exit(main())
