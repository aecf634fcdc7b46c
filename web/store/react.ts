// The store's React bindings, apart from the rest of the store, so that the
// page can start the store before React has loaded.
export * from "./page/ReactBindings";
