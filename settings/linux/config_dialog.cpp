// The settings dialog as GTK widgets: the template's controls at their places, the room
// picture, the controls' states, and one pass of the main loop.
#include <gtk/gtk.h>

#include <algorithm>
#include <cmath>

#include "os/os.h"
#include "settings/settings.h"

namespace {

// The template's 8-point dialog font, in the desktop's sans-serif family.
constexpr char kDialogFontFamily[] = "Sans";
// Must agree with the family and font-size in kStyle: the dialog units are measured with this
// font, while the controls draw their text with the style's. If the two drift apart, captions no
// longer fit the rectangles computed for them.
constexpr int kDialogFontPoints = 8;
// Doubles as the #tindervale-settings selector in kStyle; a change in one place only leaves the
// dialog unstyled.
constexpr char kWindowName[] = "tindervale-settings";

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
    // Pango takes sizes in fractions of a point, PANGO_SCALE to the point.
    pango_font_description_set_size(font, kDialogFontPoints * PANGO_SCALE);
    PangoLayout* layout =
        gtk_widget_create_pango_layout(widget, "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");
    pango_layout_set_font_description(layout, font);
    int width = 0, height = 0;
    pango_layout_get_pixel_size(layout, &width, &height);
    g_object_unref(layout);
    pango_font_description_free(font);
    // Dividing by 26 first gives twice the average width, so adding 1 and halving rounds it: 390
    // pixels give 15, then 16 / 2 = 8. The floor of 1 keeps a failed measurement from collapsing
    // every rectangle to nothing.
    return {std::max(1, (width / 26 + 1) / 2), std::max(1, height)};
}

// The style belongs to the screen, not to one window, so it is added once per process and
// reopening the dialog does not stack up copies. It needs a default screen, hence the call after
// gtk_init_check.
void InstallStyle() {
    static bool installed = false;
    if (installed) return;
    installed = true;
    GtkCssProvider* css = gtk_css_provider_new();
    gtk_css_provider_load_from_data(css, kStyle, -1, nullptr);
    gtk_style_context_add_provider_for_screen(gdk_screen_get_default(), GTK_STYLE_PROVIDER(css),
                                              GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
    // The screen keeps its own reference to the provider.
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
    // The close stands first so that it runs even after a failed write, as a loader must be closed
    // before its release. It also reports incomplete image data, so both results have to be good
    // before the picture is used.
    if (gdk_pixbuf_loader_close(loader, nullptr) && written) {
        picture = gdk_pixbuf_loader_get_pixbuf(loader);
        // The loader owns the pixbuf it hands out. This extra reference keeps the picture alive
        // past the unref below and passes to the caller, who must release it.
        if (picture) g_object_ref(picture);
    }
    g_object_unref(loader);
    return picture;
}

GtkWidget* Widget(void* handle) { return static_cast<GtkWidget*>(handle); }
// For ids that are known to have a widget: at() throws on a missing one, so this works only once
// OpenConfigurationDialog has filled the map.
GtkWidget* Control(const ConfigDialog& dialog, int32_t id) { return Widget(dialog.controls.at(id)); }

// ---------------------------------------------------------------------------- signals
ConfigDialog* DialogOf(gpointer data) { return static_cast<ConfigDialog*>(data); }
// Reads back the id that OpenConfigurationDialog attached to the widget; a widget without one
// yields 0.
int32_t IdOf(GtkWidget* widget) { return GPOINTER_TO_INT(g_object_get_data(G_OBJECT(widget), "tv-id")); }

void OnCommand(GtkWidget* widget, gpointer data) { DialogCommand(*DialogOf(data), IdOf(widget)); }

// The title-bar button ends the mode without saving; the window is destroyed after the loop.
gboolean OnDeleteEvent(GtkWidget*, GdkEvent*, gpointer) {
    os::gRunMode = os::RunMode::Quit;
    // TRUE stops GTK's default handling, which would destroy the window at once and leave
    // dialog.window and the control handles dangling.
    return TRUE;
}

// Windows dialogs take Tab stops from the template; a radio group is one stop, its checked
// button.
bool CanTakeFocus(const ConfigDialog& dialog, const DialogControl& control) {
    switch (control.kind) {
        case ControlKind::DropDownList:
        case ControlKind::CheckBox:
        case ControlKind::TrackBar:
        case ControlKind::PushButton:
            break;
        case ControlKind::RadioButton:
            // Buttons of one group have a single checked member, so Tab visits the clock format
            // once and lands on the current choice.
            if (!IsDialogChecked(dialog, control.id)) return false;
            break;
        default:
            return false;
    }
    GtkWidget* widget = Control(dialog, control.id);
    return gtk_widget_is_sensitive(widget) && gtk_widget_get_visible(widget);
}

// Finds the control by walking up from the focus widget, and returns -1 when nothing has the
// focus. Group boxes cannot match by accident: the controls are their siblings in the GtkFixed,
// not their children.
int32_t FocusedControl(const ConfigDialog& dialog) {
    // A drop-down list hands the focus to a button inside it.
    GtkWidget* focus = gtk_window_get_focus(GTK_WINDOW(Widget(dialog.window)));
    for (const auto& [id, widget] : dialog.controls) {
        if (focus && (Widget(widget) == focus || gtk_widget_is_ancestor(focus, Widget(widget)))) return id;
    }
    return -1;
}

// An id outside the template, such as the -1 for no focus, counts as no push button, so Enter then
// means OK.
bool IsPushButton(int32_t id) {
    for (const DialogControl& control : ConfigDialogTemplate()) {
        if (control.id == id) return control.kind == ControlKind::PushButton;
    }
    return false;
}

// Escape, Enter and Tab as a dialog manager treats them; every other key goes to the
// focused control as usual.
gboolean OnKeyPress(GtkWidget*, GdkEventKey* event, gpointer data) {
    // The mask drops Caps Lock and Num Lock, which would otherwise look like modifiers and disable
    // these keys.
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
    // Shift is let through for every key handled here, so Shift+Enter acts as Enter.
    if (mods & ~GDK_SHIFT_MASK) return FALSE;  // Ctrl+Tab and the like keep their meaning
    DialogKeyPress(*DialogOf(data), key);
    // Reporting the key as handled keeps GTK from also moving the focus on Tab or activating the
    // focused button a second time on Enter.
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
            // The first radio button gets null and starts a group; later ones join the group of
            // the button passed in.
            return gtk_radio_button_new_with_label_from_widget(
                radioGroup ? GTK_RADIO_BUTTON(radioGroup) : nullptr, caption);
        case ControlKind::PushButton:
            return gtk_button_new_with_label(caption);
        case ControlKind::Label: {
            GtkWidget* label = gtk_label_new(caption);
            // GTK centres label text by default; zero alignment puts it at the top left of its
            // rectangle.
            gtk_label_set_xalign(GTK_LABEL(label), 0);
            gtk_label_set_yalign(GTK_LABEL(label), 0);
            return label;
        }
        case ControlKind::TrackBar: {
            GtkWidget* scale = gtk_scale_new_with_range(GTK_ORIENTATION_HORIZONTAL, 0, 100, 1);
            gtk_scale_set_draw_value(GTK_SCALE(scale), FALSE);
            gtk_scale_set_digits(GTK_SCALE(scale), 0);
            // Arrow keys move by 1, paging by 20. This follows the constructor because that sets a
            // page step of its own.
            gtk_range_set_increments(GTK_RANGE(scale), 1, 20);
            return scale;
        }
        case ControlKind::Picture:
            break;
    }
    // Only the picture reaches this point. Without a bitmap an empty image stands in, so the
    // control's id still has a widget.
    GdkPixbuf* picture = LoadSettingsPicture();
    GtkWidget* image = picture ? gtk_image_new_from_pixbuf(picture) : gtk_image_new();
    if (picture) g_object_unref(picture);
    gtk_widget_set_halign(image, GTK_ALIGN_START);
    gtk_widget_set_valign(image, GTK_ALIGN_START);
    return image;
}

// Connects just the controls that act at once. The list, the sliders, the radio buttons and the
// other check boxes send nothing; their state is read when OK is pressed.
void ConnectCommand(ConfigDialog& dialog, GtkWidget* widget, const DialogControl& control) {
    switch (control.id) {
        case kCtlEnableMusic:
        case kCtlUseDesktop:
        case kCtlShowTime:
            // This signal also fires when code changes the box, which is why DialogCommand ignores
            // commands while the dialog is being filled.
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

}  // namespace

std::string Latin1ToUtf8(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        // Where char is signed, a byte such as 0xE9 is negative and would pass the test below as
        // ASCII.
        auto byte = static_cast<unsigned char>(c);
        if (byte < 0x80) {
            out += c;
        } else {
            // Two bytes are enough for all of Latin-1: 0xE9 (é) gives 0xC0 | 3 = 0xC3, then 0x80 |
            // 0x29 = 0xA9.
            out += char(0xC0 | byte >> 6);
            out += char(0x80 | (byte & 0x3F));
        }
    }
    return out;
}

// Builds the whole dialog but leaves the window hidden until ShowConfigurationDialog. Without a
// display it returns false and leaves the dialog argument untouched.
bool OpenConfigurationDialog(ConfigDialog& dialog) {
    if (!gtk_init_check(nullptr, nullptr)) return false;
    InstallStyle();

    // Forgets any earlier handles without destroying their window, so an open dialog must be
    // closed first.
    dialog = ConfigDialog{};
    GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    dialog.window = window;
    gtk_widget_set_name(window, kWindowName);
    gtk_window_set_type_hint(GTK_WINDOW(window), GDK_WINDOW_TYPE_HINT_DIALOG);
    gtk_window_set_position(GTK_WINDOW(window), GTK_WIN_POS_CENTER);
    gtk_window_set_resizable(GTK_WINDOW(window), FALSE);
    // The handlers keep the address of this ConfigDialog, so the object must not move or die while
    // the window exists.
    g_signal_connect(window, "delete-event", G_CALLBACK(OnDeleteEvent), &dialog);
    g_signal_connect(window, "key-press-event", G_CALLBACK(OnKeyPress), &dialog);

    // Measured before anything is placed, since the client size and every rectangle scale with it.
    // Units of 6 by 13, for example, give a client area of 537 by 342 pixels.
    dialog.units = MeasureBaseUnits(window);
    DialogRect client = ConfigDialogClientRect(dialog.units);
    GtkWidget* fixed = gtk_fixed_new();
    gtk_widget_set_size_request(fixed, client.width, client.height);
    gtk_container_add(GTK_CONTAINER(window), fixed);

    GtkWidget* radioGroup = nullptr;
    for (const DialogControl& control : ConfigDialogTemplate()) {
        GtkWidget* widget = MakeControl(control, radioGroup);
        if (control.kind == ControlKind::RadioButton) radioGroup = widget;
        // Attached before the signals are connected, so OnCommand finds the id from the first
        // signal on.
        g_object_set_data(G_OBJECT(widget), "tv-id", GINT_TO_POINTER(control.id));
        DialogRect place = PlaceDialogControl(control, dialog.units);
        // The picture keeps its own size; a drop-down list's height is that of its open list.
        if (control.kind == ControlKind::DropDownList) {
            gtk_widget_set_size_request(widget, place.width, -1);
        } else if (control.kind != ControlKind::Picture) {
            // A size request is only a minimum: a control whose theme demands more would outgrow
            // its rectangle, which the small minimums in kStyle counter.
            gtk_widget_set_size_request(widget, place.width, place.height);
        }
        gtk_fixed_put(GTK_FIXED(fixed), widget, place.x, place.y);
        // The map does not own the widgets; they live and die with the window.
        dialog.controls[control.id] = widget;
        ConnectCommand(dialog, widget, control);
    }

    // Runs after the loop because the control helpers need every template id in the map.
    FillConfigurationDialog(dialog);
    gtk_widget_show_all(fixed);
    return true;
}

void ShowConfigurationDialog(ConfigDialog& dialog) { gtk_widget_show(Widget(dialog.window)); }

void CloseConfigurationDialog(ConfigDialog& dialog) {
    if (dialog.window) gtk_widget_destroy(Widget(dialog.window));
    // Clears the handles that died with the window, so a second close destroys nothing twice.
    dialog = ConfigDialog{};
    while (gtk_events_pending()) gtk_main_iteration_do(FALSE);
}


// ---------------------------------------------------------------------------- controls
bool IsDialogChecked(const ConfigDialog& dialog, int32_t id) {
    return gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(Control(dialog, id)));
}

void SetDialogChecked(ConfigDialog& dialog, int32_t id, bool checked) {
    // Checking a radio button clears the other one, but unchecking the only checked one has no
    // effect. A switch of clock format therefore depends on the call that passes true.
    gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(Control(dialog, id)), checked);
}

void EnableDialogControl(ConfigDialog& dialog, int32_t id, bool enabled) {
    gtk_widget_set_sensitive(Control(dialog, id), enabled);
}

int32_t TrackBarPosition(const ConfigDialog& dialog, int32_t id) {
    // A range holds a double, so the value is rounded to the nearest step: 49.6 reads as 50.
    return int32_t(std::lround(gtk_range_get_value(GTK_RANGE(Control(dialog, id)))));
}

void SetTrackBarPosition(ConfigDialog& dialog, int32_t id, int32_t position) {
    // The range clamps the position to its limits of 0 and 100.
    gtk_range_set_value(GTK_RANGE(Control(dialog, id)), position);
}

int32_t SelectedListEntry(const ConfigDialog& dialog) {
    // Gives -1 when no entry is selected.
    return gtk_combo_box_get_active(GTK_COMBO_BOX(Control(dialog, kCtlVideoModeList)));
}

void SelectListEntry(ConfigDialog& dialog, int32_t entry) {
    gtk_combo_box_set_active(GTK_COMBO_BOX(Control(dialog, kCtlVideoModeList)), entry);
}

int32_t ListEntryCount(const ConfigDialog& dialog) {
    GtkComboBox* list = GTK_COMBO_BOX(Control(dialog, kCtlVideoModeList));
    return gtk_tree_model_iter_n_children(gtk_combo_box_get_model(list), nullptr);
}

void RemoveListEntry(ConfigDialog& dialog, int32_t entry) {
    // Later entries move up by one, so their indices change.
    gtk_combo_box_text_remove(GTK_COMBO_BOX_TEXT(Control(dialog, kCtlVideoModeList)), entry);
}

void AddListEntry(ConfigDialog& dialog, const std::string& text) {
    gtk_combo_box_text_append_text(GTK_COMBO_BOX_TEXT(Control(dialog, kCtlVideoModeList)), text.c_str());
}

void SetDialogCaption(ConfigDialog& dialog, int32_t id, const std::string& text) {
    // The text must be Latin-1; a string already in UTF-8 would be encoded twice. AddListEntry, by
    // contrast, hands its text to GTK unconverted.
    const std::string utf8 = Latin1ToUtf8(text);
    if (id == kDialogTitle) {
        gtk_window_set_title(GTK_WINDOW(dialog.window), utf8.c_str());
        return;
    }
    auto found = dialog.controls.find(id);
    // A caption for an id without a widget is dropped quietly, where Control would throw.
    if (found == dialog.controls.end()) return;
    GtkWidget* widget = Widget(found->second);
    if (GTK_IS_FRAME(widget)) {
        gtk_frame_set_label(GTK_FRAME(widget), utf8.c_str());
    } else if (GTK_IS_LABEL(widget)) {
        gtk_label_set_text(GTK_LABEL(widget), utf8.c_str());
    } else if (GTK_IS_BUTTON(widget)) {
        // Check boxes and radio buttons are GTK buttons too, so this branch covers them. Controls
        // of other kinds ignore a caption.
        gtk_button_set_label(GTK_BUTTON(widget), utf8.c_str());
    }
}

// Never blocks. The result tells whether anything was dispatched, so a calling loop can sleep when
// idle. It serves the default main context, not just this window.
bool PumpDialogMessage(ConfigDialog&) { return g_main_context_iteration(nullptr, FALSE); }

void DialogKeyPress(ConfigDialog& dialog, DialogKey key) {
    const int32_t focused = FocusedControl(dialog);
    switch (key) {
        case DialogKey::Escape:
            DialogCommand(dialog, kCtlCancel);
            break;
        case DialogKey::Enter:
            // Enter presses the focused push button, so on Cancel it cancels; from any other
            // control it means OK.
            DialogCommand(dialog, IsPushButton(focused) ? focused : kCtlOk);
            break;
        case DialogKey::Tab:
        case DialogKey::BackTab: {
            // The search wraps around the template and skips what cannot take the focus. Tab on
            // Cancel passes the picture and the first group box and reaches the video mode list,
            // or Use Desktop Settings when the list is disabled.
            const int32_t next = NextTabStop(focused, key == DialogKey::BackTab,
                                             [&](const DialogControl& c) { return CanTakeFocus(dialog, c); });
            if (next != focused || focused < 0) gtk_widget_grab_focus(Control(dialog, next));
            break;
        }
    }
}
