#!/usr/bin/env python3
"""Lists hook members (std::function members of a `struct Hooks`) that no code outside the tests
ever assigns, and exits 1 when there is one. A hook nothing sets in the running application is
either a missing connection (wire it, better as a constructor argument) or dead (remove it).

An assignment counts when it stands in a file that includes the hook's header (or in the class's
own source) and names the member after `.` or `->`. Where several included headers declare a hook
of that name, the receiver of the assignment must name the class (any word of it): so
`deckOpening_->hooks.controlScreen = …` sets SlideDeckOpening's hook, not PresentationController's.

A seam only tests replace is declared with a comment that starts "Test seam" right above it (or
above the run of declarations it belongs to) and says what the running application gets instead
(the unset hook's behaviour); such a hook may stay unset.

Every hook also says, where it is declared, what happens when it is unset: the comment right above
it (or above the run of hook declarations it belongs to, with no blank line between) names the
word "unset" (or "cleared"). A hook without one is listed too: a collaborator the class cannot do
without belongs in its constructor, and an optional one states its fallback.
"""
import os
import re
import subprocess
import sys

os.chdir(sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), '..'))
listed = subprocess.run(['git', 'ls-files', '-co', '--exclude-standard', '--', '*.h', '*.cpp'],
                        capture_output=True, text=True, check=True).stdout.split()
files = [f for f in listed if not f.startswith('build/') and os.path.isfile(f)]


def is_test(path):
    return bool({'tests', 'testsupport', 'bench', 'fuzz'} & set(path.split('/')))


texts = {f: open(f, encoding='utf-8', errors='replace').read() for f in files}
production = [f for f in files if not is_test(f)]
declaration = re.compile(r'^\s*std::function<.*>\s+(\w+)\s*(?:\{\s*\}|=\s*[^;]+)?;')
class_start = re.compile(r'^(?:class|struct)\s+(?:\w+\s+)?(\w+)\b[^;]*$')

hooks = []  # (header, line, class, member): those the running application must set
declared = 0
undocumented = []
fallback_word = re.compile(r'\b(unset|cleared)\b', re.IGNORECASE)
for path in production:
    if not path.endswith('.h'):
        continue
    owner = None
    depth = None
    for number, line in enumerate(texts[path].split('\n'), 1):
        if depth is None:
            if re.match(r'^\s*struct\s+Hooks\s*\{', line):
                depth = 1
                seam = False
                block = []  # the comment lines right above
                group = None  # the comment of the run of declarations this one belongs to
                continue
            found = class_start.match(line)
            if found and found.group(1) != 'Hooks':
                owner = found.group(1)
            continue
        found = declaration.match(line)
        stripped = line.strip()
        if found and depth == 1:
            declared += 1
            if block:
                group = ' '.join(block)
                block = []
            if not seam:
                hooks.append((path, number, owner or '?', found.group(1)))
            if group is None or not fallback_word.search(group):
                undocumented.append(f'{path}:{number}: {owner or "?"}::Hooks::{found.group(1)} does not say what '
                                    'happens when it is unset')
        elif stripped.startswith('//'):
            if not block:  # a new comment: a new run of declarations
                seam = False
            block.append(stripped[2:].strip())
            seam = seam or stripped[2:].strip().lower().startswith('test seam')
        else:
            block = []
            group = None
            seam = False
        depth += line.count('{') - line.count('}')
        if depth <= 0:
            depth = None

by_name = {}
for path, _, _, member in hooks:
    by_name.setdefault(member, set()).add(path)


def includes(text, header):
    return re.search(r'#include\s*[<"]([^>"]*/)?' + re.escape(os.path.basename(header)) + r'[>"]', text)


def class_words(name):
    return [w.lower() for w in re.findall(r'[A-Z][a-z]+|[a-z]+', name) if len(w) > 3]


missing = []
for header, number, owner, member in hooks:
    own_source = header[:-2] + '.cpp'
    assignment = re.compile(r'([\w\]\)>.\-]*?)(?:\.|->)' + re.escape(member) + r'\s*=(?!=)')
    rivals = by_name[member] - {header}
    words = class_words(owner)
    set_somewhere = False
    for path in production:
        text = texts[path]
        if path not in (header, own_source) and not includes(text, header):
            continue
        ambiguous = any(path == r[:-2] + '.cpp' or includes(text, r) for r in rivals)
        aliases = [(m.start(), m.group(2), m.group(1))
                   for m in re.finditer(r'(\w+)::Hooks\s*&\s*(\w+)\s*=', text)]
        for found in assignment.finditer(text):
            receiver = found.group(1)
            alias = [c for p, a, c in aliases if a == receiver and p < found.start()]
            if alias:  # the nearest declaration before the assignment names the class
                if alias[-1] == owner:
                    set_somewhere = True
                    break
                continue
            if not ambiguous or any(w in receiver.lower() for w in words):
                set_somewhere = True
                break
        if set_somewhere:
            break
    if not set_somewhere:
        missing.append(f'{header}:{number}: {owner}::Hooks::{member} is never assigned outside the tests')

for line in missing + undocumented:
    print(line)
print(f'hook check: {declared} hooks ({len(hooks)} set by the application), {len(missing)} never assigned, '
      f'{len(undocumented)} without a stated fallback')
sys.exit(1 if missing or undocumented else 0)
