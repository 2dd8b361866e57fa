#!/usr/bin/env python3
"""Fails when a source file includes a header of a higher layer.

The layers are the library targets of src/CMakeLists.txt, lowest first; a
file may include headers of its own target and of the targets it links
(directly or not). The linker already refuses a call into a higher layer;
this also refuses the include that has no call yet."""
import pathlib
import re
import sys

root = pathlib.Path(__file__).resolve().parent.parent
src = root / "src"
text = (src / "CMakeLists.txt").read_text()

owner = {}      # header or source path (relative to src) -> target
links = {}      # target -> targets it links
for m in re.finditer(r"add_library\((\w+)\s+STATIC(.*?)\)", text, re.S):
    target, body = m.group(1), m.group(2)
    links.setdefault(target, set())
    for f in re.findall(r"[\w/]+\.(?:cpp|h)", body):
        owner[f] = target
for m in re.finditer(r"target_sources\((\w+)\s+PRIVATE(.*?)\)", text, re.S):
    for f in re.findall(r"[\w/]+\.(?:cpp|h)", m.group(2)):
        owner[f] = m.group(1)
for m in re.finditer(r"target_link_libraries\((\w+)(.*?)\)", text, re.S):
    if m.group(1) in links:
        links[m.group(1)] |= set(re.findall(r"tamvira_\w+", m.group(2)))


def reach(target, seen=None):
    seen = seen if seen is not None else set()
    if target in seen:
        return seen
    seen.add(target)
    for t in links.get(target, ()):
        reach(t, seen)
    return seen


faults = []
for rel, target in sorted(owner.items()):
    allowed = reach(target)
    for n, line in enumerate((src / rel).read_text().splitlines(), 1):
        inc = re.match(r'\s*#\s*include\s+"([\w/]+\.h)"', line)
        if not inc:
            continue
        other = owner.get(inc.group(1))
        if other is None:
            faults.append(f"src/{rel}:{n}: includes {inc.group(1)}, which no target lists")
        elif other not in allowed:
            faults.append(f"src/{rel}:{n}: {target} includes {inc.group(1)} of {other}")
unlisted = [str(p.relative_to(src)) for p in src.rglob("*") if p.suffix in (".cpp", ".h")
            and str(p.relative_to(src)) not in owner and p.name != "main.cpp"]
faults += [f"src/{u}: not listed in any target" for u in sorted(unlisted)]
print("\n".join(faults) if faults else f"layers: {len(owner)} files, no include reaches up")
sys.exit(1 if faults else 0)
