// Filled in by the server for each browser: its address as this browser reaches it, the
// address of the push channels, the site code of the web interface, whether the page runs
// inside the Cordova shell, the theme of the web space and the centre's code.
const config = Object.freeze({
  adresse: "%ADRESSE%",
  socket: "%SOCKET%",
  idSite: "%IDSITE%",
  cordova: %CORDOVA%,
  palettePrimaire: "%PRIMARYPALETTE%",
  paletteAccent: "%ACCENTPALETTE%",
  sombre: %ISDARK%,
  appId: %APP_ID%,
});

export default config;
