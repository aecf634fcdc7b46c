export { autoMagazines, autoMagazinesInSlices, type GeneratedMagazine } from "./autoMagazines";
export { firstTimeMinutes } from "./parseTimeMinutes";
export {
  matchesSmartCriteria, maxTimeOptions, parseSmartCriteria, smartCriteriaJson, type SmartCriteria,
} from "./smartCriteria";
