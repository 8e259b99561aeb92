import config from "./config.js";
import { afficherEtatServeur, demarrerHorloge } from "./common/page.js";

demarrerHorloge(document.getElementById("heure"), document.getElementById("date"));
afficherEtatServeur(config, document.getElementById("etat-serveur"));
