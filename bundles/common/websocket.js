// Push channel of a session: the server sends text messages in the answer envelope on the
// session's own port. Reconnects with a growing delay when the link drops.

export class CanalPoussee {
  // `socket`: "ws://host" from config.js; `port`: the port of the session's channel.
  constructor(socket, port, { surMessage = () => {}, surEtat = () => {} } = {}) {
    this.url = `${socket}:${port}`;
    this.surMessage = surMessage;
    this.surEtat = surEtat;
    this.delai = 1000;
    this.arrete = false;
    this.ws = null;
  }

  ouvrir() {
    this.arrete = false;
    this.connecter();
    return this;
  }

  fermer() {
    this.arrete = true;
    if (this.ws) this.ws.close();
  }

  connecter() {
    let ws;
    try {
      ws = new WebSocket(this.url);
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
      this.surEtat("ferme");
      this.planifier();
    };
  }

  planifier() {
    if (this.arrete) return;
    setTimeout(() => this.connecter(), this.delai);
    this.delai = Math.min(this.delai * 2, 30000);
  }
}
