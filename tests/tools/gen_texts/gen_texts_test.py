#!/usr/bin/env python3
"""tools/gen_texts.py on small lists in a copy of its folders: the header it
makes, and the lists and tables it refuses."""
import pathlib
import shutil
import subprocess
import sys
import tempfile

script = pathlib.Path(sys.argv[1]).resolve()
failures = []
made = []


def run(root, *args):
    return subprocess.run([sys.executable, str(root / "tools" / "gen_texts.py"), *args],
                          capture_output=True, text=True)


def tree(rows):
    root = pathlib.Path(tempfile.mkdtemp(prefix="gen_texts_"))
    made.append(root)
    (root / "tools").mkdir()
    (root / "ui").mkdir()
    shutil.copy(script, root / "tools" / "gen_texts.py")
    (root / "tools" / "texts.list").write_text("# a comment\n" + "".join(r + "\n" for r in rows), encoding="utf-8")
    return root


def check(what, ok):
    if not ok:
        failures.append(what)
        print("FAILED:", what)


good = ["2 BACK Back", "1 TITLE_PAUSED PAUSED", "7 QUOTE Say \"hi\" \\ bye"]

# A list made into its table and header: ids in order, the header's enum
# holds every key once with its id.
root = tree(good)
r = run(root)
check("the table is written", r.returncode == 0)
table = (root / "ui" / "tr_english.inc").read_text(encoding="utf-8").splitlines()
check("the table's rows by id", table[2:] == ['{1, "TITLE_PAUSED", "PAUSED"},', '{2, "BACK", "Back"},',
                                              '{7, "QUOTE", "Say \\"hi\\" \\\\ bye"},'])
header = root / "gen" / "ui" / "text_ids.h"
r = run(root, "--ids", str(header))
check("the header is written", r.returncode == 0 and header.exists())
text = header.read_text(encoding="utf-8")
check("the header's ids", "    TITLE_PAUSED = 1,\n    BACK = 2,\n    QUOTE = 7,\n};" in text)

# The list changed without a run of the script: the build's run refuses.
(root / "tools" / "texts.list").write_text("\n".join(good + ["8 NEW New"]) + "\n", encoding="utf-8")
header.unlink()
r = run(root, "--ids", str(header))
check("a stale table is refused", r.returncode != 0 and "tr_english.inc" in r.stderr and not header.exists())

# Lists that no header can be made of.
bad = {
    "a key given twice": (good + ["9 BACK Back again"], "BACK is already id 2"),
    "an id given twice": (good + ["2 OTHER Other"], "id 2 already has BACK"),
    "an id above the table": (good + ["1500 LATE Late"], "outside 1..1499"),
    "the id 0": (good + ["0 NONE None"], "outside 1..1499"),
    "a key not in upper case": (good + ["9 Back back"], "not upper case"),
    "a row without its text": (good + ["9 LONELY"], "expected"),
}
for what, (rows, said) in bad.items():
    root = tree(rows)
    r = run(root)
    check(what + " is refused, saying so", r.returncode != 0 and said in r.stderr)
    check(what + " writes no table", not (root / "ui" / "tr_english.inc").exists())

for root in made:
    shutil.rmtree(root)
if failures:
    sys.exit(1)
print("gen_texts: ok")
