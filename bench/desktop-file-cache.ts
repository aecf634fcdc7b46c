// Round trips and time of the desktop file store's block cache over an
// in-memory transport: sequential 4 KiB page reads across a file (twice, as a
// repeated scan would), then 4 KiB page writes with the cache full.
//   npx tsx bench/desktop-file-cache.ts [fileMiB] [pageWrites]
import { BufferedFile } from "../web/store/worker/desktopFile/bufferedFile";
import { readOnlyTransport } from "../web/store/worker/desktopFile/transports.testing";

const fileMiB = Number(process.argv[2] ?? 64);
const pageWrites = Number(process.argv[3] ?? 20_000);
const page = 4096;
const content = new Uint8Array(fileMiB << 20).map((_, i) => i & 0xff);
const counts = { reads: 0, bytes: 0 };
const transport = readOnlyTransport(content.length, (_file, offset, length) => {
  counts.reads++;
  const out = content.slice(offset, Math.min(offset + length, content.length));
  counts.bytes += out.length;
  return out;
});

const file = new BufferedFile(transport, "Bench/darvo1.db", content.length);
const into = new Uint8Array(page);
for (const pass of [1, 2]) {
  counts.reads = 0;
  counts.bytes = 0;
  const started = performance.now();
  for (let offset = 0; offset < content.length; offset += page) file.read(into, offset);
  const ms = performance.now() - started;
  console.log(`scan ${pass} of ${fileMiB} MiB: ${counts.reads} round trips, ${(counts.bytes / 2 ** 20).toFixed(0)} MiB fetched, ${ms.toFixed(1)} ms`);
}
const bytes = new Uint8Array(page).fill(7);
const started = performance.now();
for (let i = 0; i < pageWrites; i++) file.write(bytes, ((i * 7919) % (content.length / page)) * page);
console.log(`${pageWrites} page writes: ${(performance.now() - started).toFixed(1)} ms`);
