#!/usr/bin/env bash
# Labels: fast
# Saved theme files checked with a real XML parser: every saved file is
# well-formed, and one saved from an unedited fixture means what the fixture
# meant (same elements, attributes, text and comments; layout white space aside,
# and for description.xml the five fields moved to the front).
#   tests/scripts/saved_xml_check.sh BUILD_DIR
set -euo pipefail
build=${1:?usage: saved_xml_check.sh BUILD_DIR}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

QUILLORA_SAVED_XML="$work" QUILLORA_TEST_TMP="$work/tmp" \
  "$build/tests/quillora_core_tests" --gtest_filter='SavedXml.*' --gtest_brief=1

python3 - "$work" <<'PY'
import glob, os, sys
from xml.dom import minidom

FIELDS = ["title", "author", "version", "uiVersion", "resolution"]

def parse(path):
    data = open(path, "rb").read()
    if b'encoding="GBK"' in data:  # expat reads no GBK: hand it the characters
        text = data.decode("gbk").replace('encoding="GBK"', "")
        return minidom.parseString(text.encode("utf-8"))
    return minidom.parseString(data)

def meaning(node, description=False):
    kind = node.nodeType
    if kind == node.ELEMENT_NODE:
        attrs = tuple(sorted(node.attributes.items()))
        return ("element", node.tagName, attrs, children(node, description and node.parentNode.nodeType == node.DOCUMENT_NODE))
    if kind == node.COMMENT_NODE:
        return ("comment", node.data)
    if kind == node.PROCESSING_INSTRUCTION_NODE:
        return ("instruction", node.target, node.data)
    raise ValueError(kind)

def children(node, fieldsFirst=False):
    out, text = [], []
    def flush():
        joined = "".join(text).strip()
        if joined:
            out.append(("text", joined))
        text.clear()
    for child in node.childNodes:
        if child.nodeType in (child.TEXT_NODE, child.CDATA_SECTION_NODE):
            text.append(child.data)
        else:
            flush()
            out.append(meaning(child))
    flush()
    if fieldsFirst:
        seen = set()
        first = []
        for name in FIELDS:
            for c in out:
                if c[0] == "element" and c[1] == name and not c[2] and name not in seen:
                    first.append(c)
                    seen.add(name)
        rest = list(out)
        for c in first:
            rest.remove(c)
        out = first + rest
    return out

def document(path):
    dom = parse(path)
    return [meaning(n, os.path.basename(path).startswith("description")) for n in dom.childNodes]

work = sys.argv[1]
outs = sorted(glob.glob(f"{work}/*.out.xml"))
if len(outs) < 6:
    sys.exit(f"expected at least 6 saved files, found {len(outs)}")
failed = False
for out in outs:
    name = os.path.basename(out)[: -len(".out.xml")]
    try:
        saved = document(out)
    except Exception as error:
        print(f"{name}: the saved file is not well-formed XML: {error}")
        failed = True
        continue
    if name.startswith("edited"):
        print(f"{name}: well-formed")
        continue
    original = document(f"{work}/{name}.in.xml")
    if saved != original:
        print(f"{name}: the saved file means something else")
        print("  fixture:", original)
        print("  saved:  ", saved)
        failed = True
    else:
        print(f"{name}: well-formed, same meaning")
sys.exit(1 if failed else 0)
PY
