// Filled in by the server for each browser: its address as this browser reaches it, the
// address of the push channels (the session adds its port), whether the page runs inside the
// Cordova shell, and the centre's code.
const config = Object.freeze({
  adresse: "%ADRESSE%",
  socket: "%SOCKET%",
  cordova: %CORDOVA%,
  appId: %APP_ID%,
});

export default config;
