#pragma once
// The course selection window: the mascot greets the child, who picks one of
// the courses; closing it says goodbye and ends the program.

#include "toolkit/Form.h"

#include <QString>

namespace fuwapomu {

// What the mascot says on the selection window, word for word. A chosen
// course is confirmed by its button's caption followed by ChoiceEnding.
namespace SelectionSays {
inline const QString Greeting = QStringLiteral("こんにちは！ぴ～ぴ～といっしょに、わり算のれんしゅうをしましょう。 \r\n"
                                               "まず、今日べんきょうすることをマウスでえらんでね。");
inline const QString ChoiceEnding = QStringLiteral("ね。じゃぁ、がんばろう！");
inline const QString Goodbye = QStringLiteral("また、いっしょにべんきょうしようね。");
} // namespace SelectionSays

class SentakuGamen final : public Form {
public:
    static SentakuGamen& instance();

    ControlArray<CommandButton> Command1;
    Label& Label1;
    PictureBox& Picture1;

    // Makes the mascot talk: the mouth closes and opens four times, and the
    // patch ends as it was.
    void BlinkMouth();

protected:
    void Form_Load() override;
    void Form_QueryUnload(qint16& Cancel, qint16 UnloadMode) override;

private:
    SentakuGamen();
    void Command1_Click(qint16 Index);
};

// Greets the child on the selection window that has just been shown.
void GreetOnSelection();

} // namespace fuwapomu
