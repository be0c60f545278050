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
    char16_t codepoint; // of the Material icon named in the row's comment
};

const std::span<const SymbolGlyph> glyphTable()
{
    static const SymbolGlyph glyphs[] = {
        {u"phone.fill"_s, 0xe0b0}, // call
        {u"magnifyingglass"_s, 0xe8b6}, // search
        {u"person.2"_s, 0xe7fc}, // people_outline
        {u"play.fill"_s, 0xe037}, // play_arrow
        {u"phone.down.fill"_s, 0xe0b1}, // call_end
        {u"phone"_s, 0xe0cd}, // phone
        {u"gearshape"_s, 0xe8b8}, // settings
        {u"person.badge.plus"_s, 0xe7fe}, // person_add
        {u"pause.fill"_s, 0xe034}, // pause
        {u"exclamationmark.triangle"_s, 0xf083}, // warning_amber
        {u"xmark"_s, 0xe5cd}, // close
        {u"recordingtape"_s, 0xe0d9}, // voicemail
        {u"bell"_s, 0xe7f5}, // notifications_none
        {u"nosign"_s, 0xe14b}, // block
        {u"chevron.down"_s, 0xe5cf}, // expand_more
        {u"arrow.left.arrow.right"_s, 0xe8d4}, // swap_horiz
        {u"phone.arrow.up.right"_s, 0xe0b2}, // call_made
        {u"person.2.fill"_s, 0xe7fb}, // people
        {u"parkingsign"_s, 0xe54f}, // local_parking
        {u"mic.slash.fill"_s, 0xe02b}, // mic_off
        {u"lock"_s, 0xe897}, // lock
        {u"circle.fill"_s, 0xef4a}, // circle
        {u"trash"_s, 0xe92e}, // delete_outline
        {u"speaker.wave.2"_s, 0xe050}, // volume_up
        {u"record.circle"_s, 0xe837}, // radio_button_checked
        {u"plus"_s, 0xe145}, // add
        {u"person.3"_s, 0xf233}, // groups
        {u"mic.slash"_s, 0xe02b}, // mic_off
        {u"mic.fill"_s, 0xe029}, // mic
        {u"mic"_s, 0xe029}, // mic
        {u"pause"_s, 0xe034}, // pause
        {u"hourglass"_s, 0xe88b}, // hourglass_empty
        {u"ellipsis"_s, 0xe5d3}, // more_horiz
        {u"chevron.up.chevron.down"_s, 0xe5d7}, // unfold_more
        {u"checkmark.circle"_s, 0xe92d}, // check_circle_outline
        {u"bubble.left.and.bubble.right"_s, 0xe0bf}, // forum
        {u"arrow.down.circle"_s, 0xf181}, // arrow_circle_down
        {u"wifi.slash"_s, 0xe648}, // wifi_off
        {u"waveform"_s, 0xe1b8}, // graphic_eq
        {u"tray"_s, 0xe156}, // inbox
        {u"text.alignleft"_s, 0xe236}, // format_align_left
        {u"slider.horizontal.3"_s, 0xe429}, // tune
        {u"record.circle.fill"_s, 0xe837}, // radio_button_checked
        {u"phone.arrow.down.left"_s, 0xe0b5}, // call_received
        {u"person.crop.square"_s, 0xe851}, // account_box
        {u"person.crop.circle"_s, 0xe853}, // account_circle
        {u"note.text.badge.plus"_s, 0xe89c}, // note_add
        {u"music.note"_s, 0xe405}, // music_note
        {u"moon.fill"_s, 0xe51c}, // dark_mode
        {u"minus"_s, 0xe15b}, // remove
        {u"lock.open"_s, 0xe898}, // lock_open
        {u"largecircle.fill.circle"_s, 0xe837}, // radio_button_checked
        {u"headphones"_s, 0xf01f}, // headphones
        {u"flag"_s, 0xe16e}, // outlined_flag
        {u"exclamationmark.circle"_s, 0xe001}, // error_outline
        {u"ellipsis.circle"_s, 0xe619}, // more
        {u"doc.on.doc"_s, 0xe14d}, // content_copy
        {u"circle.grid.3x3"_s, 0xe0bc}, // dialpad
        {u"chevron.up"_s, 0xe5ce}, // expand_less
        {u"chevron.left"_s, 0xe5cb}, // chevron_left
        {u"checkmark"_s, 0xe5ca}, // check
        {u"cellularbars"_s, 0xe202}, // signal_cellular_alt
        {u"building.2"_s, 0xe0af}, // business
        {u"arrow.up.left.and.arrow.down.right"_s, 0xf1ce}, // open_in_full
        {u"arrow.triangle.merge"_s, 0xe252}, // merge_type
        {u"textformat"_s, 0xe262}, // text_fields
        {u"text.bubble"_s, 0xe0cb}, // chat_bubble_outline
        {u"star.fill"_s, 0xe838}, // star
        {u"square.and.pencil"_s, 0xe745}, // edit_note
        {u"speaker.slash"_s, 0xe04f}, // volume_off
        {u"sparkles"_s, 0xe65f}, // auto_awesome
        {u"safari"_s, 0xe87a}, // explore
        {u"rectangle.portrait.and.arrow.right"_s, 0xe9ba}, // logout
        {u"pin.fill"_s, 0xf10d}, // push_pin
        {u"photo.badge.exclamationmark"_s, 0xe3ad}, // broken_image
        {u"photo"_s, 0xe3f4}, // image
        {u"phone.arrow.down.left.fill"_s, 0xe0b5}, // call_received
        {u"person.fill.xmark"_s, 0xef66}, // person_remove
        {u"person.crop.circle.badge.xmark"_s, 0xe510}, // person_off
        {u"person.3.fill"_s, 0xf233}, // groups
        {u"person"_s, 0xe7ff}, // person_outline
        {u"pencil"_s, 0xe3c9}, // edit
        {u"paperclip"_s, 0xe226}, // attach_file
        {u"note.text"_s, 0xf1fc}, // sticky_note_2
        {u"link"_s, 0xe157}, // link
        {u"goforward.10"_s, 0xe056}, // forward_10
        {u"gobackward.10"_s, 0xe059}, // replay_10
        {u"flag.fill"_s, 0xe153}, // flag
        {u"at"_s, 0xe0e6}, // alternate_email
        {u"mappin"_s, 0xe55f}, // place
        {u"calendar"_s, 0xe935}, // calendar_today
        {u"dollarsign"_s, 0xe227}, // attach_money
        {u"number"_s, 0xe9ef}, // tag
        {u"circle"_s, 0xe836}, // radio_button_unchecked
        {u"exclamationmark.triangle.fill"_s, 0xe002}, // warning
        {u"envelope"_s, 0xe0e1}, // mail_outline
        {u"doc.text"_s, 0xe873}, // description
        {u"delete.left"_s, 0xe14a}, // backspace
        {u"cup.and.saucer.fill"_s, 0xe541}, // local_cafe
        {u"clock.arrow.circlepath"_s, 0xe889}, // history
        {u"clock"_s, 0xe8b5}, // schedule
        {u"checkmark.shield"_s, 0xe8e8}, // verified_user
        {u"checkmark.circle.fill"_s, 0xe86c}, // check_circle
        {u"arrow.uturn.backward"_s, 0xe166}, // undo
        {u"arrow.up"_s, 0xe5d8}, // arrow_upward
        {u"arrow.right"_s, 0xe5c8}, // arrow_forward
        {u"arrow.down.to.line"_s, 0xf090}, // download
        {u"arrow.down.right.and.arrow.up.left"_s, 0xf1cf}, // close_fullscreen
        {u"arrow.down"_s, 0xe5db}, // arrow_downward
        {u"arrow.clockwise"_s, 0xe5d5}, // refresh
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

QStringList Symbols::names()
{
    QStringList result;
    for (const SymbolGlyph &glyph : glyphTable())
        result << glyph.name;
    return result;
}

} // namespace ostrane
