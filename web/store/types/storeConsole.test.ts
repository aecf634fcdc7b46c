import { expect, test, vi } from "vitest";
import { createStoreConsole } from "./storeConsole";

test("the store console prints only while enabled, errors always", () => {
  const target = { log: vi.fn(), warn: vi.fn(), error: vi.fn(), table: vi.fn() };
  const logger = createStoreConsole(target as unknown as Console);
  logger.log("[sql]", 1);
  logger.warn("w");
  logger.error("e1");
  logger.enabled = true;
  logger.log("[sql]", 2);
  logger.table([1]);
  logger.error("e2");
  expect(target.log.mock.calls).toEqual([["[sql]", 2]]);
  expect(target.warn).not.toHaveBeenCalled();
  expect(target.table.mock.calls).toEqual([[[1]]]);
  expect(target.error.mock.calls).toEqual([["e1"], ["e2"]]);
});
