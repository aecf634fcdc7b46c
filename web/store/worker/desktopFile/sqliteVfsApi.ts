/**
 * The parts of the engine's VFS toolkit that a VFS written in TypeScript
 * needs, typed as the engine really has them (its published typings leave the
 * struct fields and raw pointers out).
 */
import type { Sqlite3Static } from "@sqlite.org/sqlite-wasm";

export type Pointer = number;
/** 64-bit arguments arrive as bigint or number, depending on the build. */
export type Int64 = number | bigint;
type Method = (...args: never[]) => number;

interface Struct {
  readonly pointer: Pointer;
  dispose(): void;
  addOnDispose(...items: unknown[]): void;
  [field: `$${string}`]: unknown;
}

interface VfsApi {
  readonly capi: {
    readonly sqlite3_io_methods: new () => Struct;
    readonly sqlite3_vfs: new (pointer?: Pointer) => Struct;
    readonly sqlite3_file: { new (pointer: Pointer): Struct; readonly structInfo: { readonly sizeof: number } };
    sqlite3_vfs_find(name: string | null): Pointer;
    readonly SQLITE_BUSY: number;
    readonly SQLITE_CANTOPEN: number;
    readonly SQLITE_IOCAP_POWERSAFE_OVERWRITE: number;
    readonly SQLITE_IOERR: number;
    readonly SQLITE_IOERR_ACCESS: number;
    readonly SQLITE_IOERR_CHECKRESERVEDLOCK: number;
    readonly SQLITE_IOERR_CLOSE: number;
    readonly SQLITE_IOERR_DELETE: number;
    readonly SQLITE_IOERR_FSYNC: number;
    readonly SQLITE_IOERR_LOCK: number;
    readonly SQLITE_IOERR_READ: number;
    readonly SQLITE_IOERR_SHORT_READ: number;
    readonly SQLITE_IOERR_TRUNCATE: number;
    readonly SQLITE_IOERR_UNLOCK: number;
    readonly SQLITE_IOERR_WRITE: number;
    readonly SQLITE_NOTFOUND: number;
    readonly SQLITE_OPEN_CREATE: number;
    readonly SQLITE_OPEN_DELETEONCLOSE: number;
    readonly SQLITE_OPEN_MAIN_DB: number;
  };
  readonly wasm: {
    heap8u(): Uint8Array;
    peek8(pointer: Pointer): number;
    poke8(pointer: Pointer, value: number): void;
    poke32(pointer: Pointer, value: number): void;
    poke64(pointer: Pointer, value: bigint): void;
    poke(pointer: Pointer, value: number | bigint, type: "double" | "i64"): void;
    cstrToJs(pointer: Pointer): string | null;
    cstrncpy(target: Pointer, source: Pointer, n: number): number;
    allocCString(text: string): Pointer;
    scopedAllocPush(): unknown;
    scopedAllocPop(scope: unknown): void;
    scopedAllocCString(text: string, withLength: true): [Pointer, number];
  };
  readonly vfs: {
    installVfs(options: {
      io?: { struct: Struct; methods: Record<string, Method> };
      vfs?: { struct: Struct; methods: Record<string, Method> };
    }): void;
  };
}

export const vfsApi = (sqlite3: Sqlite3Static): VfsApi => sqlite3 as unknown as VfsApi;
