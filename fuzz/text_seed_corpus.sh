#!/usr/bin/env bash
# Writes the seeds of the three text fuzz targets into OUT_DIR/description,
# OUT_DIR/style_values and OUT_DIR/text: small files of the shapes the readers
# meet (as this program saves them, as other tools write them, in UTF-8 and in
# the system code page) and the corner cases of the text search.
#   fuzz/text_seed_corpus.sh OUT_DIR
set -euo pipefail
out=${1:?usage: text_seed_corpus.sh OUT_DIR}
mkdir -p "$out/description" "$out/style_values" "$out/text"

python3 - "$out" <<'PY'
import sys

out = sys.argv[1]
BOM = b"\xef\xbb\xbf"

def save(folder, name, data):
    with open(f"{out}/{folder}/{name}", "wb") as f:
        f.write(data)

def description(fields, resolution=None):
    lines = ['<?xml version="1.0" encoding="UTF-8"?>', "<MIUI-Theme>"]
    for tag, value in zip(["title", "author", "version", "uiVersion"], fields):
        lines.append(f"    <{tag}>{value}</{tag}>")
    if resolution:
        lines.append(f"    <resolution>{resolution}</resolution>")
    lines.append("</MIUI-Theme>")
    return "\r\n".join(lines)

ocean = description(["Ocean", "Li", "1.0", "2"], "480")
save("description", "saved", BOM + ocean.encode())
save("description", "no-mark", ocean.encode())
save("description", "cjk-utf8", BOM + description(["\u6d77\u6d0b", "\u674e", "1.0", "5"]).encode())
save("description", "cjk-gb18030", description(["\u6d77\u6d0b", "\u674e\U0001F600", "1.0", "5"]).encode("gb18030"))
save("description", "reordered", b"<x><version>2</version><title>T</title><uiVersion>1</uiVersion><author>A</author></x>")
save("description", "comment-first", b"<?xml?><!-- <title>old</title> --><title>new</title><author>a &amp; b</author>")
save("description", "cut-title", b"<?xml?><title>a</b>c</title><author></author>")
save("description", "tag-at-start", b"<title>T</title>")
save("description", "unclosed", b"x<title>T<author>A<version>V")
save("description", "kept", (
    '<?xml version="1.0"?>\n<theme version="2">\n  <!-- c -->\n  <title><![CDATA[K20 ]]]]><![CDATA[> Explorer]]></title>\n'
    '  <designer>D</designer><titles><title locale="zh_CN">\u6d77</title></titles>\n  <author/>\n'
    '  <version >1</version>\n  <editorVersion/>\n</theme>\n<!-- after -->').encode())
save("description", "locales", (
    '<?xml version="1.0" encoding="UTF-8"?>\n<theme>\n    <title><![CDATA[Ocean]]></title>\n'
    '    <titles>\n        <title locale="zh_CN"><![CDATA[\u6d77]]></title>\n        <title locale="en_US">Ocean</title>\n'
    '        <title locale="zh_CN">again</title>\n        <title>none</title>\n    </titles>\n'
    '    <designer/><authors><author locale="en_US">Li</author></authors>\n'
    '    <description><![CDATA[one\r\ntwo]]></description>\n<descriptions/>\n</theme>\n').encode())
save("description", "malformed-utf8", BOM + b"<t><title>\xc3\x28\xe2\x82\xf0\x9f\x98</title><resolution>\xed\xa0\x80</resolution>")

values = [
    '<?xml version="1.0" encoding="utf-8"?>',
    "<MIUI_Theme_Values>",
    '    <color name="action_bar_bg">#ff123456</color>',
    '    <COLOR name="upper" package="android">#00000000</COLOR>',
    '    <Dimen package="android" name="gap">4dp</Dimen>',
    '    <integer name="n">42</integer>',
    '    <bool name="b">true</bool>',
    '    <string name="s">a &lt;b&gt; &amp; &quot;c&quot;</string>',
    '    <string name="bold"><b>bold</b> tail</string>',
    '    <drawable name="d" package="com.x">@drawable/x</drawable>',
    '    <item name="i" type="dimen">1</item>',
    '    <dimen name="self"/>',
    '    <color name="after">#1</color>',
    '    <string-array name="arr"><item>one</item><item>two</item></string-array>',
    "    <!-- <color name=\"commented\">#2</color> -->",
    "    < color name=\"spaced\">#3</color>",
    "    <color\tname=\"tab\">#4</color>",
    '    <color x"nameless">#5</color>',
    "</MIUI_Theme_Values>",
]
text = "\r\n".join(values)
save("style_values", "theme_values", BOM + text.encode())
save("style_values", "no-mark", text.encode())
save("style_values", "cjk-gb18030", '<MIUI_Theme_Values><string name="\u6807\u9898">\u4f60\u597d</string></MIUI_Theme_Values>'.encode("gb18030"))
save("style_values", "cjk-utf8", BOM + '<r><string name="\u6807\u9898">\u4f60\u597d\U0001F600</string></r>'.encode())
save("style_values", "unclosed", b'<color name="a">#1<color name="b">')
save("style_values", "utf16", '<r><color name="a">#1</color></r>'.encode("utf-16"))
save("style_values", "utf16-no-mark", '<r><color name="a">#1</color></r>'.encode("utf-16-le"))
save("style_values", "kept", (
    '<?xml version="1.0"?>\n<!-- top -->\n<MIUI_Theme_Values template="LightTemplate">\n'
    '  <!-- <color name="old">#0</color> -->\n  <dimen name="statusbar_battery_size"/>\n'
    '  <string name="s">a<b>bold</b> <xliff:g id="n">%1$s</xliff:g><string>in</string></string>\n'
    '  <item name="i" package="miui" type="dimen" format="float">0.5</item>\n'
    '  <style name="Clock"><item name="android:textSize">12sp</item></style>\n'
    '  <plurals name="p"><item quantity="one">x</item></plurals><![CDATA[<color name="c">1</color>]]>\n'
    '  <?pi <color name="p"?>\n</MIUI_Theme_Values>\n<!-- after -->').encode())
save("style_values", "zero-byte", b'<r><bool name="a">1</bool>\0<bool name="b">2</bool></r>')

# The text target takes its last bytes for a start position, a count and a
# flag, its first bytes (up to a lone backslash) for the pattern, and the rest
# for the text.
def text_seed(pattern, body, start=1, n=5, flag=0):
    escaped = pattern.replace(b"\\", b"\\\\") + b"\\x"
    tail = bytes([flag, n + 4, 0, start + 4, 0])  # each value is read as an offset from -4
    return escaped + body + tail

save("text", "path", text_seed(b"\\", b"C:\\themes\\abc\\description.xml", 3, 14))
save("text", "second-byte", text_seed(b"A", b"\x81A\x81AA", 1, 2))
save("text", "full-width", text_seed(b"\xa1\xa1", b"\xa1\xa1 a \xa1\xa1\xb0\xa1\xa1 ", 2, 3, 1))
save("text", "gb18030", text_seed(b"\x81\x30", "\u6807\u9898\U0001F600ABC".encode("gb18030"), 4, 4))
save("text", "utf8", text_seed(b"", "\u6807\u9898\U0001F600 \ufeff\ufffd".encode(), 0, 0))
save("text", "malformed", text_seed(b"<", b"\xc3\x28<\xe2\x82<\xf0\x9f\x98\xed\xa0\x80\xf4\x90\x80\x80", 200, 200))
save("text", "trailing-lead", text_seed(b"\x81", b"abc\x81", 4, 1))
# A private-use character that the converter's GB18030 table lacks: one "?".
save("text", "private-use", text_seed(b"?", "a\ue78db\ue864".encode(), 1, 3))
PY

echo "seeds in $out: $(find "$out" -type f | wc -l)"
