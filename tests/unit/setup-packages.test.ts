import { spawnSync } from "node:child_process";
import { chmodSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { afterEach, describe, expect, it } from "vitest";

const script = join(import.meta.dirname, "..", "..", "scripts", "setup-packages.sh");
const dirs: string[] = [];
afterEach(() => dirs.splice(0).forEach((dir) => rmSync(dir, { recursive: true, force: true })));

// Stand-ins for dpkg-query, apt-get and id on the PATH: dpkg-query knows every package but
// the missing ones and, like the real one, exits 1 when any asked for is unknown; apt-get
// writes down what it was asked; id says root. Nothing reaches the system or the network.
function runSetup(missing: string[], aptFails = false) {
  const bin = mkdtempSync(join(tmpdir(), "morvel-setup-"));
  dirs.push(bin);
  const asked = join(bin, "apt-asked");
  const stub = (name: string, body: string) => {
    writeFileSync(join(bin, name), `#!/bin/sh\n${body}\n`);
    chmodSync(join(bin, name), 0o755);
  };
  stub(
    "dpkg-query",
    `missing=" ${missing.join(" ")} "; status=0
for p in "$@"; do case "$p" in -*) continue ;; esac
  case "$missing" in *" $p "*) echo "dpkg-query: no packages found matching $p" >&2; status=1 ;;
  *) echo "$p install ok installed" ;; esac
done
exit $status`,
  );
  stub("apt-get", `echo "$*" >> "${asked}"\n${aptFails ? "exit 100" : "exit 0"}`);
  stub("id", "echo 0");
  const run = spawnSync("bash", [script], {
    env: { ...process.env, PATH: `${bin}:${process.env.PATH}` },
    encoding: "utf8",
  });
  let aptCalls: string[] = [];
  try {
    aptCalls = readFileSync(asked, "utf8").trimEnd().split("\n");
  } catch {
    // apt-get was never asked
  }
  return { status: run.status, stdout: run.stdout, stderr: run.stderr, aptCalls };
}

describe("set-up's package check", () => {
  it("installs exactly the packages that are missing, and goes on", () => {
    const run = runSetup(["chromium", "libwebkit2gtk-4.1-dev"]);
    expect(run.stderr).toBe("");
    expect(run.status).toBe(0);
    expect(run.aptCalls).toHaveLength(2);
    expect(run.aptCalls[0]).toMatch(/^update\b/);
    const installed = (run.aptCalls[1] ?? "").split(" ").filter((word) => !word.startsWith("-"));
    expect(installed).toEqual(["install", "libwebkit2gtk-4.1-dev", "chromium"]);
    expect(run.stdout).toContain("setup: installing libwebkit2gtk-4.1-dev chromium");
  });

  it("asks apt nothing and says nothing when every package is there", () => {
    const run = runSetup([]);
    expect(run).toMatchObject({ status: 0, stdout: "", stderr: "", aptCalls: [] });
  });

  it("names the step that failed in one line instead of stopping silently", () => {
    const run = runSetup(["minisign"], true);
    expect(run.status).not.toBe(0);
    expect(run.stderr.trim().split("\n")).toEqual([
      expect.stringMatching(/^setup: failed while updating apt's package lists/),
    ]);
  });
});
