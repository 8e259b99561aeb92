// Push channel of a session: the server sends text messages in the answer envelope on the
// session's own port. Reconnects with a growing delay when the link drops.

// Where the channels listen: the server listens on all its addresses, so a page it served
// reaches it at the host the page came from, whatever address the server believes it has.
// Inside Cordova the pages come from the device: the configured address ("ws://host").
export function adresseCanaux(config) {
  if (!config.cordova && typeof location !== "undefined" && location.hostname) {
    const hote = location.hostname.includes(":") ? `[${location.hostname}]` : location.hostname;
    return `ws://${hote}`;
  }
  return config.socket;
}

// The port source of a channel whose session may be renewed: `premierPort` (from the
// configuration answer the page started with) for the first connection, then, after each drop,
// `reconfigurer()`: the page asks its configuration again, since a restarted server has a new
// session for it, whose channel may listen on another port (0: try again later).
export function portApresReconfiguration(premierPort, reconfigurer) {
  let port = premierPort;
  return async () => {
    if (port) {
      const p = port;
      port = 0;
      return p;
    }
    return reconfigurer();
  };
}

export class CanalPoussee {
  // `socket`: "ws://host" from config.js; `port`: the port of the session's channel, or an
  // async function that gives it before each connection (after a server restart the session
  // is a new one, whose port only its configuration answer tells; 0 or a failure means "try
  // again later"). `delaiMax` caps the wait between two attempts (ms).
  constructor(socket, port, { surMessage = () => {}, surEtat = () => {}, delaiMax = 30000 } = {}) {
    this.socket = socket;
    this.port = port;
    this.surMessage = surMessage;
    this.surEtat = surEtat;
    this.delaiMax = delaiMax;
    this.delai = 1000;
    this.arrete = false;
    this.ws = null;
    this.minuterie = null;
  }

  get url() {
    return typeof this.port === "function" ? null : `${this.socket}:${this.port}`;
  }

  ouvrir() {
    this.arrete = false;
    this.connecter();
    return this;
  }

  fermer() {
    this.arrete = true;
    clearTimeout(this.minuterie);
    if (this.ws) this.ws.close();
  }

  async adresse() {
    if (typeof this.port !== "function") return `${this.socket}:${this.port}`;
    try {
      const port = await this.port();
      return port ? `${this.socket}:${port}` : null;
    } catch (e) {
      return null;
    }
  }

  async connecter() {
    if (this.arrete) return;
    const url = await this.adresse();
    if (this.arrete) return;
    if (!url) {
      this.planifier();
      return;
    }
    let ws;
    try {
      ws = new WebSocket(url);
    } catch (e) {
      this.planifier();
      return;
    }
    this.ws = ws;
    ws.onopen = () => {
      this.delai = 1000;
      this.surEtat("ouvert");
    };
    ws.onmessage = (evenement) => {
      let message;
      try {
        message = JSON.parse(evenement.data);
      } catch (e) {
        return;
      }
      this.surMessage(message);
    };
    ws.onclose = () => {
      if (this.ws !== ws) return;
      this.ws = null;
      this.surEtat("ferme");
      this.planifier();
    };
  }

  planifier() {
    if (this.arrete) return;
    clearTimeout(this.minuterie);
    this.minuterie = setTimeout(() => this.connecter(), this.delai);
    this.delai = Math.min(this.delai * 2, this.delaiMax);
  }
}
