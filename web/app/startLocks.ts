// First of the start: the store elects its database worker through a lock as
// soon as its instance is made, so a web view without Web Locks gets the
// in-page stand-in before any module that makes it is evaluated.
import { installLocksFallback } from "../store";

installLocksFallback();
