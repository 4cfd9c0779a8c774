#pragma once

#include <QString>
#include <QStringList>

class QPixmap;

// The button pictures and icons, read from files in the Resources folder
// (SpecialFolders::resources()). Each accessor loads its file on first use,
// prepares it once and then hands every caller the same picture object, which
// lives until the program ends. A missing or unreadable file gives nullptr and
// is looked for again on the next call.
//
// Masks follow the usual picture-mask rule: black in the mask is opaque, white
// is transparent, grey is partly transparent.
namespace Pictures {

// Utility-button pictures and their masks (the masks are drawn into the pictures
// by UtilityButton when it prepares itself, see drawMask()).
QPixmap *AddImage();             // "AddImage.tiff"
QPixmap *AddPressed();           // "Add_Pressed.tiff"
QPixmap *AddDisabled();          // "Add_Disabled.tiff"
QPixmap *Addmask();              // "Add_mask.jpg"
QPixmap *AddPressedmask();       // "Add_Pressed_mask.jpg"
QPixmap *AddDisabledmask();      // "Add_Disabled_mask.jpg"
QPixmap *RemoveImage();          // "RemoveImage.tiff"
QPixmap *RemovePressed();        // "Remove_Pressed.tiff"
QPixmap *RemoveDisabled();       // "Remove_Disabled.tiff"
QPixmap *Removemask();           // "Remove_mask.jpg"
QPixmap *RemovePressedmask();    // "Remove_Pressed_mask.jpg"
QPixmap *RemoveDisabledmask();   // "Remove_Disabled_mask.jpg"
QPixmap *ActionImage();          // "ActionImage.tiff"
QPixmap *ActionPressed();        // "Action_Pressed.tiff"
QPixmap *Actionmask();           // "Action_mask.jpg"
QPixmap *ActionPressedmask();    // "Action_Pressed_mask.jpg"

// The program's icon, white drawn transparent (update dialogs, about window).
QPixmap *smltrovellaicon();      // "sml trovella icon.png"
// Library-pane icons, both masked with playlist_icon_mask.
QPixmap *playlist_icon();        // "playlist_icon.PNG"
QPixmap *playlist_icon_mask();   // "playlist_icon_mask.PNG"
QPixmap *smartplaylist_icon();   // "smartplaylist_icon.png"

// Draws the mask picture at (0, 0), at its own size, into the picture's mask
// (its alpha channel), creating the mask when the picture has none. Every
// holder of the picture sees the change. Does nothing when either is nullptr.
void drawMask(QPixmap *picture, const QPixmap *mask);

// The exact file names of every picture above.
QStringList fileNames();
// Checks that every picture file is in the Resources folder and readable.
// Returns an empty text when all are, otherwise a message for the user naming
// the folder and each missing or unreadable file (for the start-up check).
QString checkAll();

// Tests only: forgets every loaded picture so that the next call reads its file again.
void forgetAll();

} // namespace Pictures
