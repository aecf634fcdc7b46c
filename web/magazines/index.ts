export { MagazinesPage } from "./MagazinesPage";
export * from "./collections";
