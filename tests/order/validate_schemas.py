#!/usr/bin/env python3
"""Runs the built kestra-order and kestra-chips as a user would and checks
every JSON document they print against its file in docs/schema.

Each schema is also shown to refuse its document without "schema" and with
a key it does not know, so a schema that accepts anything fails here.

usage: validate_schemas.py BIN_DIR SCHEMA_DIR
"""

import copy
import json
import os
import pathlib
import subprocess
import sys
import tempfile
import warnings

import jsonschema

FAILURES = []


def fail(what, why):
    FAILURES.append(f"{what}: {why}")
    print(f"FAILED {what}: {why}", file=sys.stderr)


class Schemas:
    def __init__(self, folder):
        # Every file by its "$id", so that references between them resolve
        # here, with nothing fetched.
        self.files = {}
        for path in sorted(pathlib.Path(folder).glob("*.schema.json")):
            schema = json.loads(path.read_text())
            jsonschema.Draft202012Validator.check_schema(schema)
            if not schema.get("$id", "").endswith("/" + path.name):
                fail(path.name, "its \"$id\" does not end in its file name")
            self.files[path.name] = schema
        self.store = {schema["$id"]: schema for schema in self.files.values() if "$id" in schema}

    def validator(self, name):
        schema = self.files[name]
        with warnings.catch_warnings():
            warnings.simplefilter("ignore", DeprecationWarning)
            resolver = jsonschema.RefResolver(base_uri=schema["$id"], referrer=schema, store=self.store)
            return jsonschema.Draft202012Validator(schema, resolver=resolver)

    def check(self, what, name, document, closed=True):
        validator = self.validator(name)
        errors = sorted(validator.iter_errors(document), key=lambda e: list(e.path))
        for error in errors[:5]:
            fail(what, f"{name}: {'/'.join(map(str, error.path))}: {error.message}")
        if errors:
            return
        unversioned = copy.deepcopy(document)
        unversioned.pop("schema", None)
        if validator.is_valid(unversioned):
            fail(what, f"{name} accepts the document without \"schema\"")
        if closed:
            extended = dict(document, unknownKey=1)
            if validator.is_valid(extended):
                fail(what, f"{name} accepts an unknown key")
        print(f"ok {what} ({name})")


class Tools:
    def __init__(self, bin_dir, work):
        self.bin = pathlib.Path(bin_dir)
        self.work = pathlib.Path(work)
        home = self.work / "home"
        (home / ".config").mkdir(parents=True)
        (self.work / "tmp").mkdir()
        self.env = dict(os.environ, HOME=str(home), XDG_CONFIG_HOME=str(home / ".config"),
                        TMPDIR=str(self.work / "tmp"), QT_QPA_PLATFORM="offscreen")

    def run(self, tool, args, expected=(0,), stdin=None):
        process = subprocess.run([str(self.bin / tool)] + args, env=self.env, capture_output=True,
                                 input=stdin.encode() if stdin is not None else None,
                                 stdin=None if stdin is not None else subprocess.DEVNULL, timeout=120)
        if process.returncode not in expected:
            fail(f"{tool} {' '.join(args)}", f"exit {process.returncode}: {process.stderr.decode(errors='replace')}")
        return process.stdout.decode()

    def json(self, tool, args, expected=(0,)):
        out = self.run(tool, args, expected)
        try:
            return json.loads(out)
        except json.JSONDecodeError as error:
            fail(f"{tool} {' '.join(args)}", f"not one JSON document: {error}: {out[:200]!r}")
            return {}


def image(path, seed, size=4096):
    path.write_bytes(bytes((i * 31 + seed) % 251 for i in range(size)))
    return str(path)


def order_args(chip, form, aprom):
    return ["make", "--chip", chip, "--form", form, "--customer", "Acme", "--code", "0042", "--aprom", aprom]


def check_chip_documents(tools, schemas, chip):
    options = tools.json("kestra-order", ["options", chip, "--json"])
    schemas.check(f"options {chip}", "kestra-order-options.schema.json", options)
    words = options.get("defaultWords", [])
    decode = tools.json("kestra-order", ["decode", chip] + words + ["--json"])
    schemas.check(f"decode {chip}", "kestra-order-decode.schema.json", decode)
    aprom = image(tools.work / f"{chip}.bin", 1)
    args = order_args(chip, str(tools.work / chip / "dry.frm"), aprom)
    if any(m["present"] and "SPI" in m["name"] for m in options.get("memories", [])):
        args += ["--spiflash", image(tools.work / f"{chip}.spi", 6)]
    dry = tools.json("kestra-order", args + ["--dry-run", "--json"])
    schemas.check(f"make --dry-run {chip}", "kestra-order-make.schema.json", dry)


def check_order_documents(tools, schemas, chip):
    folder = tools.work / chip
    first, second = str(folder / "first.frm"), str(folder / "second.frm")
    made = tools.json("kestra-order", order_args(chip, first, image(folder.with_suffix(".a"), 2)) + ["--json"])
    schemas.check(f"make {chip}", "kestra-order-make.schema.json", made)
    if len(made.get("files", [])) != 3:
        fail(f"make {chip}", "the summary does not list the three files written")
    verify = tools.json("kestra-order", ["verify", first, "--json"])
    schemas.check(f"verify {chip}", "kestra-order-verify.schema.json", verify)
    tools.json("kestra-order", order_args(chip, second, image(folder.with_suffix(".b"), 3)) + ["--json"])
    diff = tools.json("kestra-order", ["diff", first, second, "--json"], expected=(1,))
    schemas.check(f"diff {chip}", "kestra-order-diff.schema.json", diff)
    if not diff.get("differences"):
        fail(f"diff {chip}", "two orders of different images show no difference")
    reorder = tools.json("kestra-order", ["make", "--from", first, "--form", str(folder / "again.frm"),
                                          "--aprom", image(folder.with_suffix(".c"), 4), "--json"])
    schemas.check(f"make --from {chip}", "kestra-order-make.schema.json", reorder)
    # A damaged order: verify's failed findings and a refused re-order.
    archive = pathlib.Path(made["paths"]["archive"])
    archive.write_bytes(archive.read_bytes()[:-7])
    broken = tools.json("kestra-order", ["verify", first, "--json"], expected=(1,))
    schemas.check(f"verify damaged {chip}", "kestra-order-verify.schema.json", broken)
    refused = tools.json("kestra-order", ["make", "--from", first, "--form", str(folder / "refused.frm"), "--json"],
                         expected=(1, 2))
    schemas.check(f"make --from damaged {chip}", "kestra-order-make.schema.json", refused)
    if "previous" not in refused:
        fail(f"make --from damaged {chip}", "no \"previous\" verdict in the refusal")


def check_batch(tools, schemas, chip):
    lines = [
        {"chip": chip, "form": str(tools.work / "batch" / "one.frm"), "customer": "Acme", "code": "0042",
         "aprom": image(tools.work / "batch.bin", 5)},
        {"chip": chip, "form": str(tools.work / "batch" / "two.frm"), "customer": "Acme", "code": "0042",
         "dryRun": True},
        {"chip": chip, "form": "x.frm", "colour": "red"},
        "not an object",
    ]
    text = "\n".join(json.dumps(line) if isinstance(line, dict) else line for line in lines) + "\n"
    out = tools.run("kestra-order", ["batch", "-"], expected=(2,), stdin=text)
    answers = [json.loads(line) for line in out.splitlines()]
    if len(answers) != len(lines):
        fail("batch", f"{len(answers)} answers to {len(lines)} lines")
    for number, answer in enumerate(answers, 1):
        schemas.check(f"batch line {number}", "kestra-order-batch-line.schema.json", answer)


def main():
    bin_dir, schema_dir = sys.argv[1:3]
    schemas = Schemas(schema_dir)
    with tempfile.TemporaryDirectory() as work:
        tools = Tools(bin_dir, work)
        chips_doc = tools.json("kestra-order", ["chips", "--json"])
        schemas.check("chips", "kestra-order-chips.schema.json", chips_doc)
        schemas.check("kestra-chips", "kestra-chips.schema.json", tools.json("kestra-chips", ["--json"]))
        families = {}
        for entry in chips_doc.get("chips", []):
            if "error" not in entry:
                check_chip_documents(tools, schemas, entry["chip"])
                families.setdefault(entry["family"], entry["chip"])
        if len(families) < 5:
            fail("chips", f"only the families {sorted(families)} are listed")
        for chip in families.values():
            check_order_documents(tools, schemas, chip)
        check_batch(tools, schemas, next(iter(families.values()), "none"))
    print(f"{len(FAILURES)} failed" if FAILURES else "every document matches its schema")
    return 1 if FAILURES else 0


if __name__ == "__main__":
    sys.exit(main())
