#include "ui/style/Symbols.h"

#include <QHash>
#include <QLoggingCategory>
#include <QSet>

#include <span>

Q_LOGGING_CATEGORY(lcSymbols, "ostrane.ui.symbols")

namespace ostrane {

namespace {

using namespace Qt::StringLiterals;

struct SymbolGlyph {
    QString name; // the symbol name screens ask for
    QString icon; // the Material icon drawn for it
    char16_t codepoint;
};

const std::span<const SymbolGlyph> glyphTable()
{
    static const SymbolGlyph glyphs[] = {
        {u"phone.fill"_s, u"call"_s, 0xe0b0},
        {u"magnifyingglass"_s, u"search"_s, 0xe8b6},
        {u"person.2"_s, u"people_outline"_s, 0xe7fc},
        {u"play.fill"_s, u"play_arrow"_s, 0xe037},
        {u"phone.down.fill"_s, u"call_end"_s, 0xe0b1},
        {u"phone"_s, u"phone"_s, 0xe0cd},
        {u"gearshape"_s, u"settings"_s, 0xe8b8},
        {u"person.badge.plus"_s, u"person_add"_s, 0xe7fe},
        {u"pause.fill"_s, u"pause"_s, 0xe034},
        {u"exclamationmark.triangle"_s, u"warning_amber"_s, 0xf083},
        {u"xmark"_s, u"close"_s, 0xe5cd},
        {u"recordingtape"_s, u"voicemail"_s, 0xe0d9},
        {u"bell"_s, u"notifications_none"_s, 0xe7f5},
        {u"nosign"_s, u"block"_s, 0xe14b},
        {u"chevron.down"_s, u"expand_more"_s, 0xe5cf},
        {u"arrow.left.arrow.right"_s, u"swap_horiz"_s, 0xe8d4},
        {u"phone.arrow.up.right"_s, u"call_made"_s, 0xe0b2},
        {u"person.2.fill"_s, u"people"_s, 0xe7fb},
        {u"parkingsign"_s, u"local_parking"_s, 0xe54f},
        {u"mic.slash.fill"_s, u"mic_off"_s, 0xe02b},
        {u"lock"_s, u"lock"_s, 0xe897},
        {u"circle.fill"_s, u"circle"_s, 0xef4a},
        {u"trash"_s, u"delete_outline"_s, 0xe92e},
        {u"speaker.wave.2"_s, u"volume_up"_s, 0xe050},
        {u"record.circle"_s, u"radio_button_checked"_s, 0xe837},
        {u"plus"_s, u"add"_s, 0xe145},
        {u"person.3"_s, u"groups"_s, 0xf233},
        {u"mic.slash"_s, u"mic_off"_s, 0xe02b},
        {u"mic.fill"_s, u"mic"_s, 0xe029},
        {u"mic"_s, u"mic"_s, 0xe029},
        {u"pause"_s, u"pause"_s, 0xe034},
        {u"hourglass"_s, u"hourglass_empty"_s, 0xe88b},
        {u"ellipsis"_s, u"more_horiz"_s, 0xe5d3},
        {u"chevron.up.chevron.down"_s, u"unfold_more"_s, 0xe5d7},
        {u"checkmark.circle"_s, u"check_circle_outline"_s, 0xe92d},
        {u"bubble.left.and.bubble.right"_s, u"forum"_s, 0xe0bf},
        {u"arrow.down.circle"_s, u"arrow_circle_down"_s, 0xf181},
        {u"wifi.slash"_s, u"wifi_off"_s, 0xe648},
        {u"waveform"_s, u"graphic_eq"_s, 0xe1b8},
        {u"tray"_s, u"inbox"_s, 0xe156},
        {u"text.alignleft"_s, u"format_align_left"_s, 0xe236},
        {u"slider.horizontal.3"_s, u"tune"_s, 0xe429},
        {u"record.circle.fill"_s, u"radio_button_checked"_s, 0xe837},
        {u"phone.arrow.down.left"_s, u"call_received"_s, 0xe0b5},
        {u"person.crop.square"_s, u"account_box"_s, 0xe851},
        {u"person.crop.circle"_s, u"account_circle"_s, 0xe853},
        {u"note.text.badge.plus"_s, u"note_add"_s, 0xe89c},
        {u"music.note"_s, u"music_note"_s, 0xe405},
        {u"moon.fill"_s, u"dark_mode"_s, 0xe51c},
        {u"minus"_s, u"remove"_s, 0xe15b},
        {u"lock.open"_s, u"lock_open"_s, 0xe898},
        {u"largecircle.fill.circle"_s, u"radio_button_checked"_s, 0xe837},
        {u"headphones"_s, u"headphones"_s, 0xf01f},
        {u"flag"_s, u"outlined_flag"_s, 0xe16e},
        {u"exclamationmark.circle"_s, u"error_outline"_s, 0xe001},
        {u"ellipsis.circle"_s, u"more"_s, 0xe619},
        {u"doc.on.doc"_s, u"content_copy"_s, 0xe14d},
        {u"circle.grid.3x3"_s, u"dialpad"_s, 0xe0bc},
        {u"chevron.up"_s, u"expand_less"_s, 0xe5ce},
        {u"chevron.left"_s, u"chevron_left"_s, 0xe5cb},
        {u"checkmark"_s, u"check"_s, 0xe5ca},
        {u"cellularbars"_s, u"signal_cellular_alt"_s, 0xe202},
        {u"building.2"_s, u"business"_s, 0xe0af},
        {u"arrow.up.left.and.arrow.down.right"_s, u"open_in_full"_s, 0xf1ce},
        {u"arrow.triangle.merge"_s, u"merge_type"_s, 0xe252},
        {u"textformat"_s, u"text_fields"_s, 0xe262},
        {u"text.bubble"_s, u"chat_bubble_outline"_s, 0xe0cb},
        {u"star.fill"_s, u"star"_s, 0xe838},
        {u"square.and.pencil"_s, u"edit_note"_s, 0xe745},
        {u"speaker.slash"_s, u"volume_off"_s, 0xe04f},
        {u"sparkles"_s, u"auto_awesome"_s, 0xe65f},
        {u"safari"_s, u"explore"_s, 0xe87a},
        {u"rectangle.portrait.and.arrow.right"_s, u"logout"_s, 0xe9ba},
        {u"pin.fill"_s, u"push_pin"_s, 0xf10d},
        {u"photo.badge.exclamationmark"_s, u"broken_image"_s, 0xe3ad},
        {u"photo"_s, u"image"_s, 0xe3f4},
        {u"phone.arrow.down.left.fill"_s, u"call_received"_s, 0xe0b5},
        {u"person.fill.xmark"_s, u"person_remove"_s, 0xef66},
        {u"person.crop.circle.badge.xmark"_s, u"person_off"_s, 0xe510},
        {u"person.3.fill"_s, u"groups"_s, 0xf233},
        {u"person"_s, u"person_outline"_s, 0xe7ff},
        {u"pencil"_s, u"edit"_s, 0xe3c9},
        {u"paperclip"_s, u"attach_file"_s, 0xe226},
        {u"note.text"_s, u"sticky_note_2"_s, 0xf1fc},
        {u"link"_s, u"link"_s, 0xe157},
        {u"goforward.10"_s, u"forward_10"_s, 0xe056},
        {u"gobackward.10"_s, u"replay_10"_s, 0xe059},
        {u"flag.fill"_s, u"flag"_s, 0xe153},
        {u"at"_s, u"alternate_email"_s, 0xe0e6},
        {u"mappin"_s, u"place"_s, 0xe55f},
        {u"calendar"_s, u"calendar_today"_s, 0xe935},
        {u"dollarsign"_s, u"attach_money"_s, 0xe227},
        {u"number"_s, u"tag"_s, 0xe9ef},
        {u"circle"_s, u"radio_button_unchecked"_s, 0xe836},
        {u"exclamationmark.triangle.fill"_s, u"warning"_s, 0xe002},
        {u"envelope"_s, u"mail_outline"_s, 0xe0e1},
        {u"doc.text"_s, u"description"_s, 0xe873},
        {u"delete.left"_s, u"backspace"_s, 0xe14a},
        {u"cup.and.saucer.fill"_s, u"local_cafe"_s, 0xe541},
        {u"clock.arrow.circlepath"_s, u"history"_s, 0xe889},
        {u"clock"_s, u"schedule"_s, 0xe8b5},
        {u"checkmark.shield"_s, u"verified_user"_s, 0xe8e8},
        {u"checkmark.circle.fill"_s, u"check_circle"_s, 0xe86c},
        {u"arrow.uturn.backward"_s, u"undo"_s, 0xe166},
        {u"arrow.up"_s, u"arrow_upward"_s, 0xe5d8},
        {u"arrow.right"_s, u"arrow_forward"_s, 0xe5c8},
        {u"arrow.down.to.line"_s, u"download"_s, 0xf090},
        {u"arrow.down.right.and.arrow.up.left"_s, u"close_fullscreen"_s, 0xf1cf},
        {u"arrow.down"_s, u"arrow_downward"_s, 0xe5db},
        {u"arrow.clockwise"_s, u"refresh"_s, 0xe5d5},
    };
    return glyphs;
}

const SymbolGlyph *find(const QString &name)
{
    static const QHash<QString, const SymbolGlyph *> index = [] {
        QHash<QString, const SymbolGlyph *> byName;
        for (const SymbolGlyph &glyph : glyphTable())
            byName.insert(glyph.name, &glyph);
        return byName;
    }();
    return index.value(name);
}

} // namespace

Symbols::Symbols(QObject *parent)
    : QObject(parent)
{
}

QString Symbols::glyph(const QString &name)
{
    if (const auto point = codepoint(name))
        return QString(QChar(*point));
    static QSet<QString> reported;
    if (!name.isEmpty() && !reported.contains(name)) {
        reported.insert(name);
        qCWarning(lcSymbols) << "no glyph for symbol" << name;
    }
    return {};
}

std::optional<char16_t> Symbols::codepoint(const QString &name)
{
    if (const SymbolGlyph *glyph = find(name))
        return glyph->codepoint;
    return std::nullopt;
}

QString Symbols::iconName(const QString &name)
{
    const SymbolGlyph *glyph = find(name);
    return glyph ? glyph->icon : QString();
}

QStringList Symbols::names()
{
    QStringList result;
    for (const SymbolGlyph &glyph : glyphTable())
        result << glyph.name;
    return result;
}

} // namespace ostrane
