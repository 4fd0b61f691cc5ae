// The settings dialog as a GTK window: the template's controls at their places, the
// captions from the strings file, the room picture, and the dialog's own message loop.
#include <gtk/gtk.h>

#include <algorithm>
#include <chrono>
#include <thread>

#include "os/os.h"
#include "settings/settings.h"

namespace {

// The template's 8-point dialog font, in the desktop's sans-serif family.
constexpr char kDialogFontFamily[] = "Sans";
constexpr int kDialogFontPoints = 8;
constexpr char kWindowName[] = "tindervale-settings";
constexpr int32_t kTitle = -1;  // the window itself, in the caption order below

// The strings file's entries after the discarded first one belong to these, in order.
constexpr int32_t kCaptionOrder[] = {
    kTitle,           kCtlVideoModeGroup,  kCtlSoundGroup,      kCtlGraphicsGroup, kCtlProductsGroup,
    kCtlMiscGroup,    kCtlUseDesktop,      kCtlEnableMusic,     kCtlVolumeLabel,   kCtlGammaLabel,
    kCtlVisitLabel,   kCtlVisit,           kCtlRestoreDefaults, kCtlOk,            kCtlCancel,
    kCtlShowFps,      kCtlExitOnMouseMove, kCtlShowTime,        kCtlClock24h,      kCtlClock12h,
};

// The themes' padding and minimum sizes are made for roomier layouts than the template's:
// these let every control fit the rectangle it is given.
constexpr char kStyle[] = R"(
#tindervale-settings { font-family: Sans; font-size: 8pt; }
#tindervale-settings button { min-height: 0; min-width: 0; padding: 0 6px; }
#tindervale-settings combobox button { padding: 0 4px 0 6px; }
#tindervale-settings combobox arrow { min-width: 12px; min-height: 12px; }
#tindervale-settings checkbutton, #tindervale-settings radiobutton { padding: 0; min-height: 0; }
#tindervale-settings check, #tindervale-settings radio {
  min-width: 12px; min-height: 12px; margin: 0 4px 0 0; padding: 0;
}
#tindervale-settings scale { padding: 0 4px; min-height: 0; }
#tindervale-settings scale slider { min-width: 10px; min-height: 16px; margin: -7px 0; }
#tindervale-settings frame > border { border-radius: 0; }
)";

// A dialog unit follows the font: the average width of the 52 letters, rounded, and the
// line height.
DialogBaseUnits MeasureBaseUnits(GtkWidget* widget) {
    PangoFontDescription* font = pango_font_description_new();
    pango_font_description_set_family(font, kDialogFontFamily);
    pango_font_description_set_size(font, kDialogFontPoints * PANGO_SCALE);
    PangoLayout* layout =
        gtk_widget_create_pango_layout(widget, "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");
    pango_layout_set_font_description(layout, font);
    int width = 0, height = 0;
    pango_layout_get_pixel_size(layout, &width, &height);
    g_object_unref(layout);
    pango_font_description_free(font);
    return {std::max(1, (width / 26 + 1) / 2), std::max(1, height)};
}

void InstallStyle() {
    static bool installed = false;
    if (installed) return;
    installed = true;
    GtkCssProvider* css = gtk_css_provider_new();
    gtk_css_provider_load_from_data(css, kStyle, -1, nullptr);
    gtk_style_context_add_provider_for_screen(gdk_screen_get_default(), GTK_STYLE_PROVIDER(css),
                                              GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
    g_object_unref(css);
}

// Bitmap 143 as GTK draws it; null when the resource is missing or cannot be decoded.
GdkPixbuf* LoadSettingsPicture() {
    ResourceBlob blob = FindResourceBlob("BITMAP", 143);
    if (!blob.data || blob.size == 0) return nullptr;
    GdkPixbufLoader* loader = gdk_pixbuf_loader_new_with_type("bmp", nullptr);
    if (!loader) return nullptr;
    GdkPixbuf* picture = nullptr;
    bool written = gdk_pixbuf_loader_write(loader, blob.data, blob.size, nullptr);
    if (gdk_pixbuf_loader_close(loader, nullptr) && written) {
        picture = gdk_pixbuf_loader_get_pixbuf(loader);
        if (picture) g_object_ref(picture);
    }
    g_object_unref(loader);
    return picture;
}

// ---------------------------------------------------------------------------- signals
ConfigDialog* DialogOf(gpointer data) { return static_cast<ConfigDialog*>(data); }
int32_t IdOf(GtkWidget* widget) { return GPOINTER_TO_INT(g_object_get_data(G_OBJECT(widget), "tv-id")); }

void OnCommand(GtkWidget* widget, gpointer data) { DialogCommand(*DialogOf(data), IdOf(widget)); }

// The title-bar button ends the mode without saving; the window is destroyed after the loop.
gboolean OnDeleteEvent(GtkWidget*, GdkEvent*, gpointer) {
    os::gRunMode = os::RunMode::Quit;
    return TRUE;
}

// Escape, Enter and Tab as a dialog manager treats them; every other key goes to the
// focused control as usual.
gboolean OnKeyPress(GtkWidget*, GdkEventKey* event, gpointer data) {
    const GdkModifierType mods = GdkModifierType(event->state & gtk_accelerator_get_default_mod_mask());
    DialogKey key;
    switch (event->keyval) {
        case GDK_KEY_Escape:
            key = DialogKey::Escape;
            break;
        case GDK_KEY_Return:
        case GDK_KEY_KP_Enter:
        case GDK_KEY_ISO_Enter:
            key = DialogKey::Enter;
            break;
        case GDK_KEY_Tab:
        case GDK_KEY_KP_Tab:
            key = (mods & GDK_SHIFT_MASK) ? DialogKey::BackTab : DialogKey::Tab;
            break;
        case GDK_KEY_ISO_Left_Tab:  // Shift+Tab on most layouts
            key = DialogKey::BackTab;
            break;
        default:
            return FALSE;
    }
    if (mods & ~GDK_SHIFT_MASK) return FALSE;  // Ctrl+Tab and the like keep their meaning
    DialogKeyPress(*DialogOf(data), key);
    return TRUE;
}

// ---------------------------------------------------------------------------- controls
GtkWidget* MakeControl(const DialogControl& control, GtkWidget* radioGroup) {
    const char* caption = control.caption;
    switch (control.kind) {
        case ControlKind::GroupBox:
            return gtk_frame_new(caption);
        case ControlKind::DropDownList:
            return gtk_combo_box_text_new();
        case ControlKind::CheckBox:
            return gtk_check_button_new_with_label(caption);
        case ControlKind::RadioButton:
            return gtk_radio_button_new_with_label_from_widget(
                radioGroup ? GTK_RADIO_BUTTON(radioGroup) : nullptr, caption);
        case ControlKind::PushButton:
            return gtk_button_new_with_label(caption);
        case ControlKind::Label: {
            GtkWidget* label = gtk_label_new(caption);
            gtk_label_set_xalign(GTK_LABEL(label), 0);
            gtk_label_set_yalign(GTK_LABEL(label), 0);
            return label;
        }
        case ControlKind::TrackBar: {
            GtkWidget* scale = gtk_scale_new_with_range(GTK_ORIENTATION_HORIZONTAL, 0, 100, 1);
            gtk_scale_set_draw_value(GTK_SCALE(scale), FALSE);
            gtk_scale_set_digits(GTK_SCALE(scale), 0);
            gtk_range_set_increments(GTK_RANGE(scale), 1, 20);
            return scale;
        }
        case ControlKind::Picture:
            break;
    }
    GdkPixbuf* picture = LoadSettingsPicture();
    GtkWidget* image = picture ? gtk_image_new_from_pixbuf(picture) : gtk_image_new();
    if (picture) g_object_unref(picture);
    gtk_widget_set_halign(image, GTK_ALIGN_START);
    gtk_widget_set_valign(image, GTK_ALIGN_START);
    return image;
}

void ConnectCommand(ConfigDialog& dialog, GtkWidget* widget, const DialogControl& control) {
    switch (control.id) {
        case kCtlEnableMusic:
        case kCtlUseDesktop:
        case kCtlShowTime:
            g_signal_connect(widget, "toggled", G_CALLBACK(OnCommand), &dialog);
            break;
        case kCtlVisit:
        case kCtlRestoreDefaults:
        case kCtlOk:
        case kCtlCancel:
            g_signal_connect(widget, "clicked", G_CALLBACK(OnCommand), &dialog);
            break;
        default:
            break;
    }
}

// ---------------------------------------------------------------------------- captions
void SetCaption(ConfigDialog& dialog, int32_t id, const std::string& text) {
    if (id == kTitle) {
        gtk_window_set_title(GTK_WINDOW(dialog.window), text.c_str());
        return;
    }
    auto found = dialog.controls.find(id);
    if (found == dialog.controls.end()) return;
    GtkWidget* widget = found->second;
    if (GTK_IS_FRAME(widget)) {
        gtk_frame_set_label(GTK_FRAME(widget), text.c_str());
    } else if (GTK_IS_LABEL(widget)) {
        gtk_label_set_text(GTK_LABEL(widget), text.c_str());
    } else if (GTK_IS_BUTTON(widget)) {
        gtk_button_set_label(GTK_BUTTON(widget), text.c_str());
    }
}

// Without a readable strings file the template's own captions stay.
void ReadCaptions(ConfigDialog& dialog) {
    StringsFile file;
    if (!OpenStrings(file)) return;
    ReadEntry(file);  // the first entry goes with the byte-order mark
    for (int32_t id : kCaptionOrder) SetCaption(dialog, id, Latin1ToUtf8(ReadEntry(file)));
    CloseStrings(file);
}

void FillVideoModeList(ConfigDialog& dialog) {
    GtkComboBoxText* list = GTK_COMBO_BOX_TEXT(dialog.controls.at(kCtlVideoModeList));
    Settings table;  // the fixed entries only
    for (int i = 0; i < kDesktopMode; ++i) {
        const VideoMode& mode = table.videoModes[size_t(i)];
        std::string text = std::to_string(mode.width) + "x" + std::to_string(mode.height) + "x" +
                           std::to_string(mode.bitsPerPixel);
        gtk_combo_box_text_append_text(list, text.c_str());
    }
    gtk_combo_box_set_active(GTK_COMBO_BOX(list), 0);
}

}  // namespace

std::string Latin1ToUtf8(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        auto byte = static_cast<unsigned char>(c);
        if (byte < 0x80) {
            out += c;
        } else {
            out += char(0xC0 | byte >> 6);
            out += char(0x80 | (byte & 0x3F));
        }
    }
    return out;
}

bool OpenConfigurationDialog(ConfigDialog& dialog) {
    if (!gtk_init_check(nullptr, nullptr)) return false;
    InstallStyle();

    dialog = ConfigDialog{};
    GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    dialog.window = window;
    gtk_widget_set_name(window, kWindowName);
    gtk_window_set_type_hint(GTK_WINDOW(window), GDK_WINDOW_TYPE_HINT_DIALOG);
    gtk_window_set_position(GTK_WINDOW(window), GTK_WIN_POS_CENTER);
    gtk_window_set_resizable(GTK_WINDOW(window), FALSE);
    g_signal_connect(window, "delete-event", G_CALLBACK(OnDeleteEvent), &dialog);
    g_signal_connect(window, "key-press-event", G_CALLBACK(OnKeyPress), &dialog);

    dialog.units = MeasureBaseUnits(window);
    DialogRect client = ConfigDialogClientRect(dialog.units);
    GtkWidget* fixed = gtk_fixed_new();
    gtk_widget_set_size_request(fixed, client.width, client.height);
    gtk_container_add(GTK_CONTAINER(window), fixed);

    GtkWidget* radioGroup = nullptr;
    for (const DialogControl& control : ConfigDialogTemplate()) {
        GtkWidget* widget = MakeControl(control, radioGroup);
        if (control.kind == ControlKind::RadioButton) radioGroup = widget;
        g_object_set_data(G_OBJECT(widget), "tv-id", GINT_TO_POINTER(control.id));
        DialogRect place = PlaceDialogControl(control, dialog.units);
        // The picture keeps its own size; a drop-down list's height is that of its open list.
        if (control.kind == ControlKind::DropDownList) {
            gtk_widget_set_size_request(widget, place.width, -1);
        } else if (control.kind != ControlKind::Picture) {
            gtk_widget_set_size_request(widget, place.width, place.height);
        }
        gtk_fixed_put(GTK_FIXED(fixed), widget, place.x, place.y);
        dialog.controls[control.id] = widget;
        ConnectCommand(dialog, widget, control);
    }

    FillVideoModeList(dialog);
    ReadCaptions(dialog);
    ShowSettingsInDialog(dialog, gSettings);
    gtk_widget_show_all(fixed);
    return true;
}

void CloseConfigurationDialog(ConfigDialog& dialog) {
    if (dialog.window) gtk_widget_destroy(dialog.window);
    dialog = ConfigDialog{};
    while (gtk_events_pending()) gtk_main_iteration_do(FALSE);
}

bool RunConfigurationDialog() {
    ConfigDialog dialog;
    if (!OpenConfigurationDialog(dialog)) return false;
    gtk_widget_show(dialog.window);
    // The pass counter is never reset: the first hundred passes run without a pause so that
    // the window appears at once, later idle passes sleep so that the loop does not spin.
    uint64_t passes = 0;
    while (os::gRunMode == os::RunMode::Configure) {
        bool dispatched = g_main_context_iteration(nullptr, FALSE);
        if (++passes > 100 && !dispatched) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    CloseConfigurationDialog(dialog);
    return true;
}
