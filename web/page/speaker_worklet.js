// Plays the speaker's samples that the show sends, a little behind real time: it waits until
// about 60 ms are queued before it starts, and plays silence when the queue runs dry. The volume
// is applied here as the native player applies --volume: each sample times the gain, clamped.
// Messages: a Float32Array of samples; 'flush' (a new show starts); {gain}; 'levels' (answered
// with the peaks of the samples played and of what was sent out since the last 'levels').
class SpeakerPlayer extends AudioWorkletProcessor {
  constructor() {
    super();
    this.chunks = [];
    this.offset = 0;
    this.queued = 0;
    this.playing = false;
    this.gain = 0.5;
    this.inPeak = 0;
    this.outPeak = 0;
    this.port.onmessage = (e) => {
      if (e.data === 'flush') {
        this.chunks = [];
        this.offset = 0;
        this.queued = 0;
        this.playing = false;
        return;
      }
      if (e.data === 'levels') {
        this.port.postMessage({inPeak: this.inPeak, outPeak: this.outPeak});
        this.inPeak = 0;
        this.outPeak = 0;
        return;
      }
      if (typeof e.data.gain === 'number') {
        this.gain = e.data.gain;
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
      for (let k = 0; k < n; ++k) {
        const v = chunk[this.offset + k];
        const w = Math.max(-1, Math.min(1, v * this.gain));
        out[i + k] = w;
        this.inPeak = Math.max(this.inPeak, Math.abs(v));
        this.outPeak = Math.max(this.outPeak, Math.abs(w));
      }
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
