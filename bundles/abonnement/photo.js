// The person's photo, from the phone's camera or a file, made small in the browser before it
// is sent: a phone's picture of several megabytes becomes a portrait of a few dozen kilobytes,
// sent inside the registration as a data: URL.

const COTE_MAX = 480;
const QUALITE = 0.85;

// File -> "data:image/jpeg;base64,..." at most COTE_MAX pixels on its longer side; rejects
// with an Error whose message can be shown when the file is not a picture the browser reads.
export async function photoReduite(fichier) {
  if (!fichier || !fichier.type.startsWith("image/")) throw new Error("Ce fichier n'est pas une photo. Choisissez une image JPEG ou PNG.");
  let image;
  try {
    // The camera's orientation is applied, so a portrait stays upright.
    image = await createImageBitmap(fichier, { imageOrientation: "from-image" });
  } catch {
    throw new Error("Cette photo ne peut pas être lue. Choisissez une autre image JPEG ou PNG.");
  }
  const echelle = Math.min(1, COTE_MAX / Math.max(image.width, image.height));
  const toile = document.createElement("canvas");
  toile.width = Math.max(1, Math.round(image.width * echelle));
  toile.height = Math.max(1, Math.round(image.height * echelle));
  const g = toile.getContext("2d");
  // A transparent PNG would turn black in a JPEG.
  g.fillStyle = "#ffffff";
  g.fillRect(0, 0, toile.width, toile.height);
  g.drawImage(image, 0, 0, toile.width, toile.height);
  image.close?.();
  return toile.toDataURL("image/jpeg", QUALITE);
}
