// clang-tidy's naming check over the host's translation units, in parallel, skipping each
// one that passed before exactly as it is now: its compile command, its own text and that
// of every header of the project it includes (as its last build found them), the check's
// settings and clang-tidy's version. A clean checkout has passed nothing, so it checks all.
//   node scripts/tidy-names.mjs <compile_commands.json> <folder of passes> <path regex>
// Prints each finding once and exits 1 when there is any.
import { execFileSync, spawn } from "node:child_process";
import { createHash } from "node:crypto";
import { existsSync, mkdirSync, readFileSync, writeFileSync } from "node:fs";
import os from "node:os";
import path from "node:path";

const [database, passedDir, pattern] = process.argv.slice(2);
const root = process.cwd();
const wanted = new RegExp(pattern);
const entries = JSON.parse(readFileSync(database, "utf8"));
mkdirSync(passedDir, { recursive: true });

const common = createHash("sha256")
  .update(execFileSync("clang-tidy", ["--version"], { encoding: "utf8" }))
  .update(readFileSync(path.join(root, ".clang-tidy")))
  .digest("hex");

// The project's own files the last build of the unit read, from the compiler's dependency
// file; nothing when there is none (then the unit is checked every time).
const projectDependencies = (entry) => {
  const output = / -o (\S+)/.exec(entry.command ?? entry.arguments?.join(" ") ?? "")?.[1];
  const depfile = output && path.resolve(entry.directory, `${output}.d`);
  if (!depfile || !existsSync(depfile)) return undefined;
  const text = readFileSync(depfile, "utf8").replace(/\\\n/g, " ");
  const files = text.slice(text.indexOf(":") + 1).split(/\s+/).filter(Boolean);
  return [...new Set(files.map((file) => path.resolve(entry.directory, file)))]
    .filter((file) => file.startsWith(`${root}/`))
    .sort();
};

const keyOf = (entry) => {
  const dependencies = projectDependencies(entry);
  if (!dependencies) return undefined;
  const hash = createHash("sha256").update(common).update(entry.directory).update(entry.command ?? JSON.stringify(entry.arguments));
  for (const file of [entry.file, ...dependencies]) {
    hash.update(file);
    hash.update(existsSync(file) ? readFileSync(file) : "(gone)");
  }
  return hash.digest("hex");
};

const units = new Map();
for (const entry of entries) {
  const file = path.resolve(entry.directory, entry.file);
  if (wanted.test(file) && !units.has(file)) units.set(file, entry);
}
const toCheck = [...units].map(([file, entry]) => ({ file, key: keyOf(entry) })).filter(({ key }) => !key || !existsSync(path.join(passedDir, key)));

const findings = new Set();
const checkOne = ({ file, key }) =>
  new Promise((resolve) => {
    const child = spawn("clang-tidy", ["-quiet", "-p", path.dirname(database), file], { stdio: ["ignore", "pipe", "pipe"] });
    let output = "";
    child.stdout.on("data", (chunk) => (output += chunk));
    child.stderr.on("data", (chunk) => (output += chunk));
    child.on("close", (status) => {
      const plain = output.replace(/\x1b\[[0-9;]*m/g, "");
      const found = plain.split("\n").filter((line) => /^\/.*(warning|error):|^error:/.test(line));
      if (status === 0 && found.length === 0) {
        if (key) writeFileSync(path.join(passedDir, key), `${path.relative(root, file)}\n`);
      } else if (found.length === 0) findings.add(`${path.relative(root, file)}: clang-tidy exited with status ${status}`);
      for (const line of found) findings.add(line);
      resolve();
    });
  });

const queue = [...toCheck];
const jobs = Math.max(1, os.availableParallelism());
await Promise.all(Array.from({ length: jobs }, async () => { for (let next = queue.shift(); next; next = queue.shift()) await checkOne(next); }));

console.log(`host names: ${toCheck.length} of ${units.size} translation units checked, the others unchanged since they passed`);
if (findings.size > 0) {
  console.log([...findings].sort().join("\n"));
  process.exit(1);
}
