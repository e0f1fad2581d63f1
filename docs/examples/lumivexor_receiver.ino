// A receiver for Lumivexor's serial frames (Arduino).
//
// Every 24 ms Lumivexor sends 20 bytes at 9600 baud, 8N1:
//   0xFF                      start of a frame
//   18 levels, 0..254         channels 1..18; in each group of six the
//                             colours red, orange, yellow, green, blue, magenta
//   tail, 0 or 170            170 while a battery-level request is held
// A level is never 0xFF, so a 0xFF always starts a new frame: after a lost
// or garbled byte the next frame is read whole again.
//
// Output: an LED strip of 18 WS2812 LEDs (library "Adafruit NeoPixel"), one
// per channel in its colour, or, with USE_STRIP 0, 18 PWM outputs (one LED
// driver per channel). The strip is refreshed between frames; with more
// than about 100 LEDs a refresh takes longer than that gap and some frames
// are lost (the reader picks up the next one).

#define USE_STRIP 1

#define LINK Serial   // the board's USB port; Serial1 for a Bluetooth module on RX1/TX1

const uint8_t CHANNELS = 18;
const uint8_t FRAME_START = 0xFF;
const uint8_t TAIL_NORMAL = 0;
const uint8_t TAIL_BATTERY = 170;
const unsigned long DARK_AFTER_MS = 1000;   // Lumivexor sends nothing when it stops

#if USE_STRIP
#include <Adafruit_NeoPixel.h>
const uint8_t STRIP_PIN = 6;
Adafruit_NeoPixel strip(CHANNELS, STRIP_PIN, NEO_GRB + NEO_KHZ800);
// Red, green, blue of the six colours of a group.
const uint8_t COLOURS[6][3] = {
    {255, 0, 0}, {255, 102, 51}, {255, 255, 0}, {0, 255, 0}, {0, 0, 255}, {255, 0, 255}};
#else
// 18 PWM-capable pins of your board, channel 1 first. These suit a Teensy 4.0
// talking over its USB port (0 and 1 are also its Serial1); an Arduino Uno
// has only 6 PWM pins and a Mega 15: use the strip there.
const uint8_t PWM_PINS[CHANNELS] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 14, 15, 18, 19, 22};
#endif

uint8_t levels[CHANNELS];       // the frame being read
int8_t position = -1;           // -1: waiting for a start; 0..17: next level; 18: the tail
unsigned long lastFrameMs = 0;
bool lit = false;

void show(const uint8_t* values) {
#if USE_STRIP
  for (uint8_t i = 0; i < CHANNELS; ++i) {
    const uint8_t* c = COLOURS[i % 6];
    strip.setPixelColor(i, (uint16_t)c[0] * values[i] / 254, (uint16_t)c[1] * values[i] / 254,
                        (uint16_t)c[2] * values[i] / 254);
  }
  strip.show();
#else
  for (uint8_t i = 0; i < CHANNELS; ++i) analogWrite(PWM_PINS[i], values[i]);
#endif
}

// The whole frame has arrived.
void frameReceived(uint8_t tail) {
  // A battery-powered device would show its charge while the tail is 170;
  // this one has no battery and only lights its on-board LED.
  digitalWrite(LED_BUILTIN, tail == TAIL_BATTERY ? HIGH : LOW);
  show(levels);
  lastFrameMs = millis();
  lit = true;
}

void setup() {
  pinMode(LED_BUILTIN, OUTPUT);
#if USE_STRIP
  strip.begin();
#else
  for (uint8_t i = 0; i < CHANNELS; ++i) pinMode(PWM_PINS[i], OUTPUT);
#endif
  const uint8_t dark[CHANNELS] = {0};
  show(dark);
  LINK.begin(9600);
}

void loop() {
  while (LINK.available() > 0) {
    const uint8_t b = LINK.read();
    if (b == FRAME_START) {          // a new frame, whatever came before
      position = 0;
    } else if (position < 0) {       // out of step: wait for the next start
    } else if (position < CHANNELS) {
      levels[position++] = b;
    } else {                         // the tail ends the frame
      position = -1;
      if (b == TAIL_NORMAL || b == TAIL_BATTERY) frameReceived(b);
    }
  }
  if (lit && millis() - lastFrameMs > DARK_AFTER_MS) {   // the frames stopped
    const uint8_t dark[CHANNELS] = {0};
    show(dark);
    digitalWrite(LED_BUILTIN, LOW);
    lit = false;
  }
}
