"""Runs the Python host example of the README against the build's shared library.

The example is the first ```python block of the README given as the argument; the
loader finds libkovra_shared through LD_LIBRARY_PATH, which the test sets."""
import re
import sys

readme = open(sys.argv[1], encoding="utf-8").read()
blocks = re.findall(r"```python\n(.*?)```", readme, re.S)
if not blocks:
    sys.exit("the README has no python block")
exec(compile(blocks[0], "README.md", "exec"), {})
