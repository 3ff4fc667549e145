#pragma once

#include <QColor>
#include <QPolygon>
#include <QString>
#include <QWidget>

class QPainter;

// A short text of digits shown as seven-segment LED digits drawn with polygons
// (the main window's clock). Segments are numbered 0 top, 1 upper right,
// 2 lower right, 3 bottom, 4 lower left, 5 upper left, 6 middle; a "." lights
// the decimal point of the digit before it.
class TLEDFontNum : public QWidget {
    Q_OBJECT
    Q_PROPERTY(int OffSetX READ offSetX WRITE setOffSetX)
    Q_PROPERTY(int OffSetY READ offSetY WRITE setOffSetY)
    Q_PROPERTY(int WordWidth READ wordWidth WRITE setWordWidth)
    Q_PROPERTY(int WordHeight READ wordHeight WRITE setWordHeight)
    Q_PROPERTY(int Thick READ thick WRITE setThick)
    Q_PROPERTY(int Space READ space WRITE setSpace)
    Q_PROPERTY(QString Text READ text WRITE setText)
    Q_PROPERTY(QColor BGColor READ bgColor WRITE setBGColor)
    Q_PROPERTY(QColor LightColor READ lightColor WRITE setLightColor)
    Q_PROPERTY(QColor DarkColor READ darkColor WRITE setDarkColor)
    Q_PROPERTY(bool AutoSize READ autoSize WRITE setAutoSize)

  public:
    explicit TLEDFontNum(QWidget* parent = nullptr);

    // Colours are given as 0x00BBGGRR values where they come from settings or forms.
    static QColor bgrColor(quint32 value);

    int offSetX() const { return m_offSetX; }
    int offSetY() const { return m_offSetY; }
    int wordWidth() const { return m_wordWidth; }
    int wordHeight() const { return m_wordHeight; }
    int thick() const { return m_thick; }
    int space() const { return m_space; }
    QString text() const { return m_text; }
    QColor bgColor() const { return m_bgColor; }
    QColor lightColor() const { return m_lightColor; }
    QColor darkColor() const { return m_darkColor; }
    bool autoSize() const { return m_autoSize; }

    void setOffSetX(int value);
    void setOffSetY(int value);
    // Ignored unless different and wider than two segment thicknesses.
    void setWordWidth(int value);
    // Ignored unless different and at least four thicknesses; an even height is
    // stored plus one so that the middle segment has a middle row.
    void setWordHeight(int value);
    // Ignored unless different and the segments still fit the cell.
    void setThick(int value);
    void setSpace(int value);
    // Repaints only when the text changes: the clock sets it five times a second.
    void setText(const QString& value);
    void setBGColor(const QColor& value);
    void setLightColor(const QColor& value);
    void setDarkColor(const QColor& value);
    // Turning it on fits the control to the text at once.
    void setAutoSize(bool value);

  Q_SIGNALS:
    void clicked();
    void doubleClicked();

  public:
    QSize sizeHint() const override;

  protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

  private:
    // The text without its first "." and the 1-based position of that "." (0 if none).
    QString shownText(int* dot = nullptr) const;
    QPolygon segment(int index, int x, int y) const;
    QPolygon point(int x, int y) const;
    void drawDigit(QPainter& painter, QChar c, bool dotLit, int x, int y) const;
    // Repaints and, while shown, keeps an auto-sized control fitted.
    void changed();
    void fitToText();

    int m_offSetX = 4;
    int m_offSetY = 4;
    int m_wordWidth = 17;
    int m_wordHeight = 29;
    int m_thick = 3;
    int m_space = 4;
    QString m_text = QStringLiteral("00");
    QColor m_bgColor = bgrColor(0x4A424A);
    QColor m_lightColor = bgrColor(0xFFF7);
    QColor m_darkColor = bgrColor(0x636363);
    bool m_autoSize = true;
    bool m_pressed = false;
};
