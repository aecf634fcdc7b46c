import { toast } from "sonner";
import { Mnemonic, type DarvoInstance } from "../store";
import { appDatabase } from "./appDatabase";

export const invalidMnemonicMessage = "Invalid mnemonic phrase. Please check and try again.";

/** Whether typed words are a mnemonic at all: asked before warning that they would replace this device's data. */
export const isValidMnemonic = (text: string): boolean => Mnemonic.is(text);

interface RestoreDeps {
  readonly db: Pick<DarvoInstance, "restoreAppOwner">;
  readonly showError: (message: string) => void;
}

/**
 * Replaces this device's data by the owner of the mnemonic; the page then
 * reloads. The text is taken as given: callers trim what the user typed.
 */
export const createRestoreFromMnemonic =
  ({ db, showError }: RestoreDeps) =>
  async (text: string): Promise<void> => {
    const mnemonic = Mnemonic.fromUnknown(text);
    if (!mnemonic.ok) {
      showError(invalidMnemonicMessage);
      return;
    }
    await db.restoreAppOwner(mnemonic.value);
  };

export const restoreFromMnemonic = createRestoreFromMnemonic({
  db: appDatabase,
  showError: (message) => void toast.error(message),
});
