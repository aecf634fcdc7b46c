/**
 * An export file is outside input: a few kilobytes of archive can claim to unpack to
 * gigabytes. These caps keep one import within memory a page can spare.
 */
const MiB = 1024 * 1024;

export const maxArchiveEntries = 50_000;
/** What one archive entry, or one recipe inside it, may unpack to; a larger one is skipped. */
export const maxEntryBytes = 64 * MiB;
/** What a whole archive may unpack to: generous for photos, which barely compress. */
export const maxArchiveBytes = (archiveSize: number): number => Math.max(1024 * MiB, archiveSize * 16);

/** A cap of the whole archive was hit: ends the import rather than skipping an entry. */
export class ImportLimitError extends Error {
  override name = "ImportLimitError";
}

/** One entry or single file would unpack past `maxEntryBytes`: it is not read. */
class EntryTooLargeError extends Error {
  override name = "EntryTooLargeError";
}

const megabytes = (bytes: number) => `${Math.round(bytes / MiB).toLocaleString("en-US")} MB`;

export const tooManyEntries = () =>
  new ImportLimitError(
    `This archive holds more than ${maxArchiveEntries.toLocaleString("en-US")} entries, too many to import safely.`,
  );

export const entryTooLarge = () =>
  new EntryTooLargeError(`would unpack to more than ${megabytes(maxEntryBytes)}, too large to import safely`);

const archiveTooLarge = (limit: number) =>
  new ImportLimitError(`This archive would unpack to more than ${megabytes(limit)}, too large to import safely.`);

/** Counts unpacked bytes against the archive's cap. */
export class UnpackBudget {
  private spent = 0;
  constructor(readonly limit: number) {}
  spend(bytes: number): void {
    this.spent += bytes;
    if (this.spent > this.limit) throw archiveTooLarge(this.limit);
  }
}
