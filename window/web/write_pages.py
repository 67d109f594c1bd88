# SPDX-License-Identifier: GPL-3.0-or-later
# Writes a built page folder's pages beside the program the build linked there: index.html (the folder's page,
# which loads vellatro.js) and vellatro-single.html (the whole game in one file, for file://, around the program
# linked with its .wasm inside), with the pictures, sounds, icons and the app's manifest they use.
# Usage: python3 window/web/write_pages.py SOURCE_DIR FOLDER SINGLE_PROGRAM VERSION
import base64
import os
import shutil
import sys

kPictures = ("divieto", "nuovi", "farfalla", "mano", "italia", "cubes")
kSounds = ("laser.wav", "esplosi.wav")
kIcons = ("cubes-128.png", "cubes-256.png")


def main():
    if len(sys.argv) != 5:
        sys.exit("usage: write_pages.py SOURCE_DIR FOLDER SINGLE_PROGRAM VERSION")
    source, out, single_program, version = sys.argv[1:5]

    def src(*parts):
        return os.path.join(source, *parts)

    def text(path):
        with open(path, encoding="utf-8") as f:
            return f.read()

    def b64(path):
        with open(path, "rb") as f:
            return base64.b64encode(f.read()).decode("ascii")

    def write(name, content):
        with open(os.path.join(out, name), "w", encoding="utf-8") as f:
            f.write(content)

    os.makedirs(out, exist_ok=True)
    for name in [p + ".svg" for p in kPictures] + list(kSounds):
        shutil.copyfile(src("assets", name), os.path.join(out, name))
    for name in kIcons:
        shutil.copyfile(src("assets", "png", name), os.path.join(out, name))
    write("manifest.webmanifest", text(src("window", "web", "manifest.webmanifest")).replace("@VERSION@", version))

    template = text(src("window", "web", "index.html"))

    def page(head_html, scripts_html):
        return template.replace("<!--HEAD-->", head_html).replace("<!--SCRIPTS-->", scripts_html)

    # start.js runs the program (vellatro.js, or the single file's text) where the browser can play.
    start = text(src("window", "web", "start.js"))
    if "</script" in start.lower():
        sys.exit("start.js holds </script: it cannot be inlined")
    # The style inside the page: a style sheet fetched on its own would hold start.js, and so the program's
    # fetch, until it came.
    css = text(src("window", "web", "page.css"))
    head = ('<link rel="manifest" href="manifest.webmanifest">\n'
            '<link rel="icon" href="cubes.svg" type="image/svg+xml">')
    write("index.html", page(head + "\n<style>\n" + css + "</style>", "<script>\n%s</script>" % start))

    # One file for file://, where the browser fetches nothing: the program, its .wasm, pictures and sounds
    # inside, classic scripts only.
    pictures = ",".join('"%s": "data:image/svg+xml;base64,%s"' % (name, b64(src("assets", name + ".svg")))
                        for name in kPictures)
    sounds = ",".join('"%s": "%s"' % (name, b64(src("assets", name))) for name in kSounds)
    program = text(single_program)
    if "</script" in program.lower():
        sys.exit("%s holds </script: it cannot be inlined" % single_program)
    icon = '<link rel="icon" href="data:image/svg+xml;base64,%s" type="image/svg+xml">' % b64(
        src("assets", "cubes.svg"))
    write("vellatro-single.html",
          page(icon + "\n<style>\n" + css + "</style>",
               "<script>var VellatroEmbedded = {pictures: {%s}, sounds: {%s}};</script>\n"
               '<script type="text/plain" id="vellatro-program">\n%s\n</script>\n<script>\n%s</script>'
               % (pictures, sounds, program, start)))


main()
