// Plays the speaker's samples that the show sends, a little behind real time: it waits until
// about 60 ms are queued before it starts, and plays silence when the queue runs dry.
class SpeakerPlayer extends AudioWorkletProcessor {
  constructor() {
    super();
    this.chunks = [];
    this.offset = 0;
    this.queued = 0;
    this.playing = false;
    this.port.onmessage = (e) => {
      if (e.data === 'flush') {
        this.chunks = [];
        this.offset = 0;
        this.queued = 0;
        this.playing = false;
        return;
      }
      this.chunks.push(e.data);
      this.queued += e.data.length;
      // More than half a second queued means the page fell behind: keep only the newest.
      while (this.queued > sampleRate / 2 && this.chunks.length > 1) {
        this.queued -= this.chunks[0].length - this.offset;
        this.chunks.shift();
        this.offset = 0;
      }
    };
  }

  process(inputs, outputs) {
    const out = outputs[0][0];
    if (!this.playing && this.queued >= sampleRate * 0.06) this.playing = true;
    let i = 0;
    while (this.playing && i < out.length && this.chunks.length > 0) {
      const chunk = this.chunks[0];
      const n = Math.min(out.length - i, chunk.length - this.offset);
      out.set(chunk.subarray(this.offset, this.offset + n), i);
      i += n;
      this.offset += n;
      this.queued -= n;
      if (this.offset === chunk.length) {
        this.chunks.shift();
        this.offset = 0;
      }
    }
    if (i < out.length) {
      out.fill(0, i);
      if (this.chunks.length === 0) this.playing = false;
    }
    for (let c = 1; c < outputs[0].length; ++c) outputs[0][c].set(out);
    return true;
  }
}
registerProcessor('speaker-player', SpeakerPlayer);
