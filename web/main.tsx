// The start, in order: the lock stand-in, the store with the first screen's
// queries and the search feed, then the screens. The screens load as a part
// of their own, so the database worker is made (and opens the database)
// while React and the screens are still being loaded.
import "./shellStart";
import "./app/startLocks";
import "./styles/globals.css";
import { startStore } from "./app/startStore";

startStore();
import("./app/startApp").catch((error) => console.error("The screens could not be loaded:", error));
