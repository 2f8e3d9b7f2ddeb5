#!/usr/bin/env python3
"""Compiles each of our source files on its own, as a build without batches would, and exits 1
when one does not compile.

The test tree is a unity build: each batch of up to 32 files is one compiler run, so a file that
uses a class whose header it never includes still compiles when an earlier file of its batch
included that header. Built file by file (the default outside the test command) the same tree then
fails. This check parses each file alone with the flags of its batch (-fsyntax-only: no code is
generated), which costs a fraction of a second build of the tree. The files the build compiles on
their own, and the first file of each batch, need no second look.

A file is checked again only when something that decides whether it compiles alone has changed
since it last passed: its own text, its flags, or the text of a header of ours that it reaches,
directly or through other headers. What passed is remembered in QUORLIN_INCLUDE_CHECK_CACHE (by
default ~/.cache/quorlin/include-check), so a run on a machine that ran it before checks only what
changed. A machine that never ran it (a new CI machine) checks the files that the newest
submission (the commits of the last four hours before the newest one) and the work tree changed,
or that reach a header they changed: the tree before them passed this check when it landed, and
parsing every file alone costs about as much as the whole unity build. A checkout whose history
cannot be dated back past that submission (a shallow clone, a young repository) cannot vouch for
any file, and checks them all, as QUORLIN_INCLUDE_CHECK_ALL=1 does.
--dry-run only counts the files a run would check.

  scripts/check-includes.py BUILD_DIR [-j JOBS]
"""
import argparse
import concurrent.futures
import hashlib
import json
import os
import re
import shlex
import subprocess
import sys
import time

parser = argparse.ArgumentParser()
parser.add_argument('build_dir')
parser.add_argument('-j', '--jobs', type=int, default=os.cpu_count() or 2)
parser.add_argument('--dry-run', action='store_true')
arguments = parser.parse_args()

build_dir = os.path.abspath(arguments.build_dir)
root = os.path.abspath(os.path.join(os.path.dirname(__file__), '..'))
cache_dir = os.environ.get('QUORLIN_INCLUDE_CHECK_CACHE') or os.path.join(
    os.environ.get('XDG_CACHE_HOME') or os.path.expanduser('~/.cache'), 'quorlin', 'include-check')

with open(os.path.join(build_dir, 'compile_commands.json'), encoding='utf-8') as stream:
    entries = json.load(stream)

unity_include = re.compile(r'^#include "(.+)"\s*$', re.MULTILINE)
local_include = re.compile(r'^\s*#\s*include\s*[<"]([^>"]+)[>"]', re.MULTILINE)


def words_of(entry):
    if 'arguments' in entry:
        return list(entry['arguments'])
    return shlex.split(entry['command'])


def syntax_only(words, source, batch_file):
    """The batch's compiler run turned into a parse of one file: no output, no ccache."""
    result = []
    skip = False
    for index, word in enumerate(words):
        if skip:
            skip = False
            continue
        if index == 0 and os.path.basename(word) == 'ccache':
            continue
        if word in ('-o', '-c', '-MF', '-MT', '-MQ'):
            skip = word != '-c'
            continue
        if word in ('-MD', '-MMD') or word == batch_file:
            continue
        result.append(word)
    # CMake's launcher runs `env VARS... ccache compiler`: keep only the compiler onwards.
    while result and (result[0] == 'env' or '=' in result[0] or os.path.basename(result[0]) == 'ccache'):
        result.pop(0)
    return result + ['-fsyntax-only', '-Wno-unused-function', source]


def ours(path):
    path = os.path.realpath(path)
    return path.startswith(root + os.sep) and not path.startswith(os.path.realpath(build_dir) + os.sep)


# Every source file of ours that a batch could hide a missing include in, with the compiler words
# of the batch that compiles it. A file the build compiles on its own, or first in its batch (nothing
# stands before it), already compiled alone.
sources = {}
compiled_alone = 0
for entry in entries:
    entry_file = entry['file']
    words = words_of(entry)
    directory = entry.get('directory', build_dir)
    if '/Unity/unity_' not in entry_file:
        compiled_alone += ours(entry_file) and entry_file.endswith('.cpp')
        continue
    with open(entry_file, encoding='utf-8') as stream:
        members = unity_include.findall(stream.read())
    compiled_alone += bool(members) and ours(members[0])
    for member in members[1:]:
        if ours(member) and member.endswith('.cpp'):
            sources[os.path.realpath(member)] = (directory, syntax_only(words, member, entry_file), words)

include_roots = {}


def include_folders(words):
    key = tuple(words)
    if key not in include_roots:
        folders = []
        for index, word in enumerate(words):
            if word in ('-I', '-isystem') and index + 1 < len(words):
                folders.append(words[index + 1])
            elif word.startswith('-I'):
                folders.append(word[2:])
        include_roots[key] = folders
    return include_roots[key]


file_hashes = {}


def text_hash(path):
    if path not in file_hashes:
        try:
            with open(path, 'rb') as stream:
                file_hashes[path] = hashlib.sha256(stream.read()).hexdigest()
        except OSError:
            file_hashes[path] = 'missing'
    return file_hashes[path]


def resolve(name, including_folder, folders):
    """The file an include names, as the compiler finds it: beside the includer, then the folders."""
    for folder in [including_folder] + folders:
        candidate = os.path.join(folder, name)
        if os.path.isfile(candidate):
            return os.path.realpath(candidate)
    return None


included_by = {}


def includes_of(path):
    if path not in included_by:
        try:
            with open(path, encoding='utf-8', errors='replace') as stream:
                included_by[path] = local_include.findall(stream.read())
        except OSError:
            included_by[path] = []
    return included_by[path]


reached_cache = {}


def our_headers(source, directory, words):
    """Every header of ours SOURCE reaches, directly or through other headers of ours."""
    folders = [os.path.join(directory, f) for f in include_folders(words)]
    key = (source, tuple(folders))
    if key in reached_cache:
        return reached_cache[key]
    reached = set()
    pending = [source]
    while pending:
        path = pending.pop()
        for name in includes_of(path):
            found = resolve(name, os.path.dirname(path), folders)
            if found and found not in reached and ours(found):
                reached.add(found)
                pending.append(found)
    reached_cache[key] = reached
    return reached


def key_of(source, directory, words):
    """What decides whether SOURCE compiles alone: its text, its flags, the texts of our headers it
    reaches."""
    digest = hashlib.sha256()
    # Keyed without the checkout's folder: CI checks a fresh clone elsewhere on the same machine.
    digest.update(' '.join(words).replace(root, '@').encode())
    with open(source, 'rb') as stream:
        digest.update(stream.read())
    for header in sorted(our_headers(source, directory, words)):
        digest.update(os.path.relpath(header, root).encode() + text_hash(header).encode())
    return digest.hexdigest()


# A new machine checks the files of the newest submission: the commits made within this many hours
# of the newest one (a working session lasts three hours at the most); what came before landed, and
# passed this check then.
SUBMISSION_HOURS = 4


def recently_changed():
    """Our files changed by the newest submission's commits, in the work tree and not yet tracked;
    None when the history cannot tell (not a git checkout, a shallow clone, no commit older than
    the newest submission)."""
    def git(*words):
        run = subprocess.run(['git', *words], cwd=root, capture_output=True, text=True)
        return run.stdout.split('\n') if run.returncode == 0 else None
    shallow = git('rev-parse', '--is-shallow-repository')
    newest = git('log', '-1', '--format=%ct')
    if not shallow or shallow[0] != 'false' or not newest or not newest[0].isdigit():
        return None
    cutoff = int(newest[0]) - SUBMISSION_HOURS * 3600
    base = git('rev-list', '-1', '--first-parent', '--before=@%d' % cutoff, 'HEAD')
    if not base or not base[0]:
        # Every commit is recent: none of them can be taken as checked.
        return None
    changed = git('diff', '--name-only', base[0])
    untracked = git('ls-files', '-o', '--exclude-standard')
    if changed is None or untracked is None:
        return None
    return {os.path.realpath(os.path.join(root, name)) for name in changed + untracked if name}


def touches(source, directory, words, changed):
    return source in changed or not changed.isdisjoint(our_headers(source, directory, words))


cold = not os.path.isdir(cache_dir) or not os.listdir(cache_dir)
changed = None
if cold and os.environ.get('QUORLIN_INCLUDE_CHECK_ALL', '') in ('', '0'):
    changed = recently_changed()
if not arguments.dry_run:
    os.makedirs(cache_dir, exist_ok=True)
pending = []
presumed = 0
for source, (directory, command, words) in sorted(sources.items()):
    key = key_of(source, directory, command)
    if os.path.exists(os.path.join(cache_dir, key)):
        continue
    if changed is not None and not touches(source, directory, command, changed):
        # Unchanged since the tree that landed: remembered as it passed then.
        if not arguments.dry_run:
            with open(os.path.join(cache_dir, key), 'w', encoding='utf-8'):
                pass
        presumed += 1
        continue
    pending.append((source, directory, command, key))

if arguments.dry_run:
    print(f'check-includes: {len(pending)} of {len(sources)} files would be checked on their own'
          f' ({compiled_alone} more compile alone in the build)'
          + (f' ({presumed} unchanged by the newest submission taken as passed)' if presumed else ''))
    sys.exit(0)

started = time.monotonic()


def check(item):
    source, directory, command, key = item
    run = subprocess.run(command, cwd=directory, capture_output=True, text=True)
    if run.returncode == 0:
        with open(os.path.join(cache_dir, key), 'w', encoding='utf-8'):
            pass
    return source, run.returncode, run.stderr


failed = []
with concurrent.futures.ThreadPoolExecutor(max_workers=max(1, arguments.jobs)) as pool:
    for source, status, errors in pool.map(check, pending):
        if status != 0:
            failed.append(source)
            print(f'check-includes: {os.path.relpath(source, root)} does not compile on its own:',
                  file=sys.stderr)
            print('\n'.join(errors.splitlines()[:20]), file=sys.stderr)

print(f'check-includes: {len(pending)} of {len(sources)} files checked on their own '
      f'in {time.monotonic() - started:.0f} s, {len(failed)} failed'
      + (f' ({presumed} unchanged by the newest submission taken as passed)' if presumed else ''))
sys.exit(1 if failed else 0)
